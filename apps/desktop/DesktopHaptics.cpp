/*
 * Turns the game's haptic requests into rumbles of a gamepad's two motors and tells a listener
 * about them. One-shots, vibrations and transients are announced as a cue before Send, which drops
 * the rumble while haptics are inactive or no pad is there, so the listener hears them either way.
 * A continuous effect is tracked only by a flag and its end tick, which the update, stop and query
 * methods compare with SDL's clock.
 */
#include "DesktopHaptics.h"

#include <algorithm>

namespace desktop {
namespace {

using engine::HapticType;

float Unit(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// A transient's sharpness moves its weight from the heavy (low) motor to the light (high) one.
Rumble Split(float amplitude, float sharpness, std::uint32_t ms) {
    // At amplitude 0.5, sharpness 0 gives low 0.5 and high 0.2, while sharpness 1 gives low 0.2
    // and high 0.5.
    float a = Unit(amplitude), s = Unit(sharpness);
    return {a * (1 - 0.6f * s), a * (0.4f + 0.6f * s), ms};
}

}  // namespace

DesktopHaptics::DesktopHaptics(GamepadSource gamepad, CueListener listener)
    : gamepad_(std::move(gamepad)), listener_(std::move(listener)) {}

Rumble DesktopHaptics::RumbleFor(HapticType type) {
    switch (type) {
        case HapticType::Selection:
            return {0.05f, 0.25f, 35};
        case HapticType::Success:
            return {0.35f, 0.6f, 140};
        case HapticType::Warning:
            return {0.5f, 0.5f, 180};
        case HapticType::Failure:
            return {0.8f, 0.4f, 240};
        case HapticType::LightImpact:
            return {0.15f, 0.35f, 45};
        case HapticType::MediumImpact:
            return {0.35f, 0.5f, 65};
        case HapticType::HeavyImpact:
            return {0.85f, 0.6f, 110};
        case HapticType::RigidImpact:
            return {0.4f, 0.8f, 50};
        case HapticType::SoftImpact:
            return {0.45f, 0.2f, 90};
    }
    return {};
}

bool DesktopHaptics::IsSupported() const {
    // The source is asked anew on each call, so no controller pointer is kept that could outlive
    // an unplugged pad.
    SDL_GameController* pad = gamepad_ ? gamepad_() : nullptr;
    return pad != nullptr && SDL_GameControllerHasRumble(pad) == SDL_TRUE;
}

void DesktopHaptics::SetActive(bool active) {
    // The stop has to come first: once active_ is false, Send would drop the zero rumble and the
    // motors would run on to their end.
    if (!active) StopContinuous();
    active_ = active;
}

void DesktopHaptics::Send(const Rumble& r) {
    if (!active_) return;
    SDL_GameController* pad = gamepad_ ? gamepad_() : nullptr;
    if (pad == nullptr) return;
    // Clamping before the cast keeps the product within 16 bits; 0.5 becomes 32767.
    auto motor = [](float v) { return static_cast<Uint16>(Unit(v) * 65535.0f); };
    // SDL returns 0 on success, and a new rumble replaces the one still running on that pad.
    if (SDL_GameControllerRumble(pad, motor(r.low), motor(r.high), r.milliseconds) == 0) ++rumbles_;
}

void DesktopHaptics::Cue(HapticCue cue) const {
    if (listener_) listener_(cue);
}

// The options' rumble flag asks for a controller rumble on top of a phone's own motor; here the
// pad is the only motor there is, so every request that plays at all plays on it.
void DesktopHaptics::Play(HapticType type, engine::HapticOptions) {
    Cue({HapticCue::Kind::OneShot, type, 1});
    Send(RumbleFor(type));
}

void DesktopHaptics::Vibrate() {
    Cue({HapticCue::Kind::Vibration, HapticType::HeavyImpact, 1});
    Send({0.8f, 0.8f, 400});
}

void DesktopHaptics::PlayTransient(float amplitude, float frequency, engine::HapticOptions) {
    Cue({HapticCue::Kind::Transient, HapticType::LightImpact, Unit(amplitude)});
    Send(Split(amplitude, frequency, 60));
}

void DesktopHaptics::StartContinuous(float amplitude, float frequency, float durationSeconds,
                                     engine::HapticOptions) {
    if (!active_) return;
    auto ms = static_cast<std::uint32_t>(std::max(0.0f, durationSeconds) * 1000.0f);
    continuous_ = true;
    continuousEnd_ = SDL_GetTicks() + ms;
    Cue({HapticCue::Kind::Continuous, HapticType::SoftImpact, Unit(amplitude)});
    Send(Split(amplitude, frequency, ms));
}

void DesktopHaptics::UpdateContinuous(float amplitude, float frequency, engine::HapticOptions) {
    if (!active_ || !IsContinuousPlaying()) return;
    // Only the remaining time is sent, so an update changes the strength but not the end: 1500 ms
    // started at tick 1000 and updated at tick 2000 gets 500 ms.
    Send(Split(amplitude, frequency, continuousEnd_ - SDL_GetTicks()));
}

void DesktopHaptics::StopContinuous() {
    // An effect that already ran out sends nothing, so a one-shot started since then is not cut
    // off.
    if (!IsContinuousPlaying()) return;
    continuous_ = false;
    Send({0, 0, 0});
}

bool DesktopHaptics::IsContinuousPlaying() const {
    // The signed difference stays right when the 32-bit tick count wraps: an end of 5 seen from
    // tick 4294967291 is still 10 ms ahead.
    return continuous_ && static_cast<std::int32_t>(continuousEnd_ - SDL_GetTicks()) > 0;
}

}  // namespace desktop
