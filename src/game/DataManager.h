#pragma once
// The player's persistent settings and counters, read from and written straight into the
// preference store on every access (no copies are held).
#include <cstdint>

#include "engine/core/Component.h"
#include "services/game/Singleton.h"

namespace game {

class DataManager final : public engine::Component, public Singleton<DataManager> {
    MANSION_COMPONENT(DataManager, engine::Component)

public:
    void Awake() override;

    bool Vibration() const;
    void SetVibration(bool value);
    bool Sound() const;
    void SetSound(bool value);
    std::int32_t Level() const;
    void SetLevel(std::int32_t value);
    std::int32_t Coin() const;
    void SetCoin(std::int32_t value);
    std::int32_t Diamond() const;
    void SetDiamond(std::int32_t value);

    // Class-wide: usable before any DataManager has woken.
    static std::int32_t PopupCounter();
    static void SetPopupCounter(std::int32_t value);
    static bool isRatingShown();
    static void SetIsRatingShown(bool value);
};

}  // namespace game
