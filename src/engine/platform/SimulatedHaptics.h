#pragma once
// Haptics that record what the device would have played, for tests, the headless runner and
// the desktop host's on-screen trace.
#include <vector>

#include "engine/platform/IHaptics.h"

namespace engine {

enum class HapticKind : std::uint8_t {
    OneShot,
    Vibration,
    Transient,
    ContinuousStart,
    ContinuousUpdate,
    ContinuousStop
};

struct HapticPlayback {
    HapticKind kind;
    HapticType type = HapticType::Selection;  // OneShot only
    float amplitude = 0;
    float frequency = 0;
    float duration = 0;  // [seconds] ContinuousStart only
    bool rumbled = false;
    double time = 0;  // real clock [seconds]
};

class SimulatedHaptics final : public IHaptics {
public:
    // Device capabilities.
    void SetSupported(bool supported) { supported_ = supported; }
    void SetControllerConnected(bool connected) { controller_ = connected; }

    void SetActive(bool active) override;
    bool IsActive() const override { return active_; }
    bool IsSupported() const override { return supported_; }

    void Play(HapticType type, HapticOptions options = {}) override;
    void Vibrate() override;
    void PlayTransient(float amplitude, float frequency, HapticOptions options = {}) override;
    void StartContinuous(float amplitude, float frequency, float durationSeconds,
                         HapticOptions options = {}) override;
    void UpdateContinuous(float amplitude, float frequency, HapticOptions options = {}) override;
    void StopContinuous() override;
    bool IsContinuousPlaying() const override;

    const std::vector<HapticPlayback>& played() const { return played_; }
    void ClearRecord() { played_.clear(); }

private:
    void Record(HapticPlayback p, const HapticOptions& options);

    bool active_ = true;
    bool supported_ = true;
    bool controller_ = false;
    bool continuous_ = false;
    double continuousEnd_ = 0;  // real clock [seconds]
    std::vector<HapticPlayback> played_;
};

}  // namespace engine
