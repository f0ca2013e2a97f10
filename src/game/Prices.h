#pragma once
// What things cost: every upgradable level's and purchase zone's price in the scene, times the
// multiplier in force. The host puts the multiplier in force when the game starts, before the
// first scene, and it stays to the end of the sitting, so the restore replay of stored totals
// and the play after it pay the same prices. The income a level adds is worked out from its
// scene price, so the multiplier changes only what things cost.
#include <cstdint>

namespace game {

class Prices {
public:
    static double Multiplier() { return multiplier_; }
    // A multiplier that is not a positive finite number leaves the prices as in the scene.
    static void SetMultiplier(double multiplier);
    // `scenePrice` times the multiplier, rounded half to even, within the int32 range; a price
    // above 0 stays at least 1, so every level can still be bought.
    static std::int32_t Of(std::int32_t scenePrice);

private:
    static inline double multiplier_ = 1;
};

}  // namespace game
