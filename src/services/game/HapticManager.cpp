/*
 * Maps the game's haptic calls onto the platform's haptics device, which is fetched anew for each
 * call, so no state is kept here. A continuous haptic is started by the overload with three
 * arguments, changed by UpdateContinuousHaptic and stopped by the overload without arguments.
 */
#include "services/game/HapticManager.h"

#include "engine/platform/Platform.h"

namespace game {

namespace {

using engine::HapticOptions;
using engine::HapticType;

// No plain-vibration stand-in on devices without haptics, and no controller rumble.
constexpr HapticOptions kOneShot{.fallbackToVibration = false, .rumble = false};
// Differs from kOneShot in rumble alone: a controller may follow the updates of a continuous
// haptic, though not its start.
constexpr HapticOptions kContinuousUpdate{.fallbackToVibration = false, .rumble = true};

engine::IHaptics& Device() {
    return engine::Platform::haptics();
}

}  // namespace

// Success, Warning, Failure and some others are not listed here; add a method before anything
// looks it up by name.
void HapticManager::Describe(engine::ComponentType& t) {
    t.Method("SetHapticsActive", &HapticManager::SetHapticsActive);
    t.Method("Selection", &HapticManager::Selection);
    t.Method("LightImpact", &HapticManager::LightImpact);
    t.Method("MediumImpact", &HapticManager::MediumImpact);
    t.Method("HeavyImpact", &HapticManager::HeavyImpact);
}

void HapticManager::Awake() {
    RegisterInstance(*this);
}

void HapticManager::SetHapticsActive(bool status) {
    Device().SetActive(status);
}
void HapticManager::Selection() {
    Device().Play(HapticType::Selection, kOneShot);
}
void HapticManager::Success() {
    Device().Play(HapticType::Success, kOneShot);
}
void HapticManager::Warning() {
    Device().Play(HapticType::Warning, kOneShot);
}
void HapticManager::Failure() {
    Device().Play(HapticType::Failure, kOneShot);
}
void HapticManager::LightImpact() {
    Device().Play(HapticType::LightImpact, kOneShot);
}
void HapticManager::MediumImpact() {
    Device().Play(HapticType::MediumImpact, kOneShot);
}
void HapticManager::HeavyImpact() {
    Device().Play(HapticType::HeavyImpact, kOneShot);
}
void HapticManager::Rigid() {
    Device().Play(HapticType::RigidImpact, kOneShot);
}
void HapticManager::Soft() {
    Device().Play(HapticType::SoftImpact, kOneShot);
}
// Takes no options, so the fallbackToVibration = false of the other effects has no bearing on it.
void HapticManager::Vibrate() {
    Device().Vibrate();
}

void HapticManager::TransientHaptic(float intensity, float sharpness) {
    Device().PlayTransient(intensity, sharpness, kOneShot);
}

void HapticManager::ContinuousHaptic(float intensity, float sharpness, float duration) {
    // The start goes out with the one-shot options, so rumble is first allowed by an update.
    Device().StartContinuous(intensity, sharpness, duration, kOneShot);
}

void HapticManager::ContinuousHaptic() {
    Device().StopContinuous();
}

void HapticManager::UpdateContinuousHaptic(float intensity, float sharpness) {
    Device().UpdateContinuous(intensity, sharpness, kContinuousUpdate);
}

}  // namespace game
