#pragma once
// The avatar as the folders below the player see it: where it stands, the income it earns and
// the hold on its payments after an upgrade. The player's controller implements it and binds
// it to Port<Avatar> when it wakes.
#include <cstdint>

namespace engine {
class Transform;
}

namespace game {

class Avatar {
public:
    virtual engine::Transform& AvatarTransform() = 0;
    // [cash/minute]; setting it refreshes the income label and may ask for the review.
    virtual std::int32_t Revenue() const = 0;
    virtual void SetRevenue(std::int32_t value) = 0;
    // Called by each replay of stored payments at scene start: no income is paid while the
    // replays rebuild Revenue.
    virtual void HoldIncomeWhileRestoring() = 0;
    virtual bool DoubleTimeRunning() const = 0;
    // After an upgrade: the payment pause starts again and the payments stay locked around the
    // avatar's place; `stop` also holds them until the next trigger enter or exit.
    virtual void HoldPayments(bool stop) = 0;
    virtual void ResumePayments() = 0;         // lifts the hold `stop` put on
    virtual void SetInteract(bool value) = 0;  // the paying animation

protected:
    ~Avatar() = default;
};

}  // namespace game
