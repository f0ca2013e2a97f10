#pragma once
// What the avatar asks of the game screen: its cash and income labels, the boost countdowns
// and the offers its contacts open. The screen binds it to Port<PlayerScreen> when it wakes.
#include <cstdint>

namespace game {

class Upgradable;

class PlayerScreen {
public:
    virtual void ShowCurrencyTextWithPunch(std::int32_t amount) = 0;
    virtual void ShowRevenueTextWithPunch(std::int32_t amount) = 0;
    virtual void UpdateDoubleMoneyUI(float timeLeft) = 0;
    virtual void UpdateDoubleTimeUI(float timeLeft) = 0;
    virtual void ShowVipPopup(std::int32_t _earning) = 0;
    virtual void ShowGoldBarPopup() = 0;
    // The out-of-cash offer for `target`, whose free upgrade a claim grants.
    virtual void ShowNoMoneyLeftPopupFor(Upgradable& target) = 0;

protected:
    ~PlayerScreen() = default;
};

}  // namespace game
