#pragma once
// The game's haptic vocabulary over the device's haptics. Whether anything plays is the
// device's own switch (SetHapticsActive, driven by the vibration setting).
#include "engine/core/Component.h"
#include "services/game/Singleton.h"

namespace game {

class HapticManager final : public engine::Component, public Singleton<HapticManager> {
    MANSION_COMPONENT(HapticManager, engine::Component)

public:
    static void Describe(engine::ComponentType& t);
    void Awake() override;

    void SetHapticsActive(bool status);
    void Selection();
    void Success();
    void Warning();
    void Failure();
    void LightImpact();
    void MediumImpact();
    void HeavyImpact();
    void Rigid();
    void Soft();
    void Vibrate();
    // intensity and sharpness in [0, 1].
    void TransientHaptic(float intensity, float sharpness);
    void ContinuousHaptic(float intensity, float sharpness, float duration);  // [seconds]
    void ContinuousHaptic();                                                  // stops it
    void UpdateContinuousHaptic(float intensity, float sharpness);
};

}  // namespace game
