#pragma once
// The device's haptics: one-shot feedback types, transient and continuous haptics, and the
// global switch the vibration setting drives. While switched off nothing plays.
#include <array>
#include <cstdint>

namespace engine {

enum class HapticType : std::uint8_t {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact,
};

inline constexpr std::array<const char*, 9> kHapticTypeNames{"Selection",   "Success",     "Warning",
                                                             "Failure",     "LightImpact", "MediumImpact",
                                                             "HeavyImpact", "RigidImpact", "SoftImpact"};

inline const char* HapticTypeName(HapticType type) {
    return kHapticTypeNames[static_cast<std::size_t>(type)];
}

struct HapticOptions {
    // On a device without haptics, play a plain vibration instead of nothing.
    bool fallbackToVibration = true;
    // Also rumble a connected game controller.
    bool rumble = true;
};

class IHaptics {
public:
    virtual ~IHaptics() = default;

    virtual void SetActive(bool active) = 0;  // off also stops a running continuous haptic
    virtual bool IsActive() const = 0;
    virtual bool IsSupported() const = 0;  // the device has a haptics engine

    virtual void Play(HapticType type, HapticOptions options = {}) = 0;
    virtual void Vibrate() = 0;
    // amplitude and frequency in [0, 1] (clamped); the game calls them intensity and sharpness.
    virtual void PlayTransient(float amplitude, float frequency, HapticOptions options = {}) = 0;
    virtual void StartContinuous(float amplitude, float frequency, float durationSeconds,
                                 HapticOptions options = {}) = 0;
    virtual void UpdateContinuous(float amplitude, float frequency, HapticOptions options = {}) = 0;
    virtual void StopContinuous() = 0;
    virtual bool IsContinuousPlaying() const = 0;
};

}  // namespace engine
