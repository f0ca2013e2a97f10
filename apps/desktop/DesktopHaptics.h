#pragma once
// The desktop's haptics: a connected gamepad's rumble is the device's haptic engine, played at
// a strength that matches each feedback type. Every request is also announced as a cue (the
// sound effects listen), whether or not vibration is switched on: the sound setting is not the
// vibration setting.
#include <SDL.h>

#include <cstdint>
#include <functional>

#include "engine/platform/IHaptics.h"

namespace desktop {

struct HapticCue {
    enum class Kind : std::uint8_t { OneShot, Vibration, Transient, Continuous };
    Kind kind = Kind::OneShot;
    engine::HapticType type = engine::HapticType::Selection;
    float amplitude = 0;
};

struct Rumble {
    float low = 0, high = 0;  // motor strengths, 0 .. 1
    std::uint32_t milliseconds = 0;
};

class DesktopHaptics final : public engine::IHaptics {
public:
    using GamepadSource = std::function<SDL_GameController*()>;
    using CueListener = std::function<void(const HapticCue&)>;

    DesktopHaptics(GamepadSource gamepad, CueListener listener);

    // What one feedback type feels like on a pad.
    static Rumble RumbleFor(engine::HapticType type);

    void SetActive(bool active) override;
    bool IsActive() const override { return active_; }
    bool IsSupported() const override;

    void Play(engine::HapticType type, engine::HapticOptions options = {}) override;
    void Vibrate() override;
    void PlayTransient(float amplitude, float frequency, engine::HapticOptions options = {}) override;
    void StartContinuous(float amplitude, float frequency, float durationSeconds,
                         engine::HapticOptions options = {}) override;
    void UpdateContinuous(float amplitude, float frequency, engine::HapticOptions options = {}) override;
    void StopContinuous() override;
    bool IsContinuousPlaying() const override;

    std::uint64_t rumbles() const { return rumbles_; }  // rumbles sent to a pad so far

private:
    void Send(const Rumble& r);
    void Cue(HapticCue cue) const;

    GamepadSource gamepad_;
    CueListener listener_;
    bool active_ = true;
    bool continuous_ = false;
    std::uint32_t continuousEnd_ = 0;  // SDL ticks [milliseconds]
    std::uint64_t rumbles_ = 0;
};

}  // namespace desktop
