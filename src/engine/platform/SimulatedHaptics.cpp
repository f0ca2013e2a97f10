#include "engine/platform/SimulatedHaptics.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace engine {
namespace {

float Unit(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

void SimulatedHaptics::Record(HapticPlayback p, const HapticOptions& options) {
    p.rumbled = options.rumble && controller_;
    p.time = Time::unscaledTime();
    played_.push_back(p);
}

void SimulatedHaptics::SetActive(bool active) {
    if (!active && IsContinuousPlaying()) StopContinuous();
    active_ = active;
}

void SimulatedHaptics::Play(HapticType type, HapticOptions options) {
    if (!active_) return;
    if (!supported_) {
        if (options.fallbackToVibration) Record({.kind = HapticKind::Vibration}, options);
        return;
    }
    Record({.kind = HapticKind::OneShot, .type = type}, options);
}

void SimulatedHaptics::Vibrate() {
    if (!active_) return;
    Record({.kind = HapticKind::Vibration}, HapticOptions{.fallbackToVibration = true, .rumble = false});
}

void SimulatedHaptics::PlayTransient(float amplitude, float frequency, HapticOptions options) {
    if (!active_) return;
    if (!supported_) {
        if (options.fallbackToVibration) Record({.kind = HapticKind::Vibration}, options);
        return;
    }
    Record({.kind = HapticKind::Transient, .amplitude = Unit(amplitude), .frequency = Unit(frequency)},
           options);
}

void SimulatedHaptics::StartContinuous(float amplitude, float frequency, float durationSeconds,
                                       HapticOptions options) {
    if (!active_) return;
    if (!supported_) {
        if (options.fallbackToVibration) Record({.kind = HapticKind::Vibration}, options);
        return;
    }
    float duration = std::max(0.0f, durationSeconds);
    continuous_ = true;
    continuousEnd_ = Time::unscaledTime() + duration;
    Record({.kind = HapticKind::ContinuousStart,
            .amplitude = Unit(amplitude),
            .frequency = Unit(frequency),
            .duration = duration},
           options);
}

void SimulatedHaptics::UpdateContinuous(float amplitude, float frequency, HapticOptions options) {
    if (!active_ || !IsContinuousPlaying()) return;
    Record({.kind = HapticKind::ContinuousUpdate, .amplitude = Unit(amplitude), .frequency = Unit(frequency)},
           options);
}

void SimulatedHaptics::StopContinuous() {
    if (!IsContinuousPlaying()) return;
    continuous_ = false;
    Record({.kind = HapticKind::ContinuousStop}, HapticOptions{.rumble = false});
}

bool SimulatedHaptics::IsContinuousPlaying() const {
    return continuous_ && Time::unscaledTime() < continuousEnd_;
}

}  // namespace engine
