#pragma once
// What things cost: every upgradable level's and purchase zone's price in the scene, times the
// multiplier in force. The host puts the multiplier in force when the game starts, before the
// first scene, and it stays to the end of the sitting, so the restore replay of stored totals
// and the play after it pay the same prices. The income a level adds is worked out from its
// scene price, so the multiplier changes only what things cost.
//
// A stored total is cash paid at the prices of its day, so each one keeps beside it the
// multiplier it was paid at (PaidAt). When a later start puts another multiplier in force, the
// object converts its total before replaying it: what was bought stays bought and only what is
// still due is priced anew. The key is per object, not one for the whole store, because only an
// object knows its own price list, and most of them (the other layouts, tiles not yet reached)
// do not wake in a given sitting: each converts when it next replays.
#include <cstdint>
#include <string>

namespace game {

class Prices {
public:
    static double Multiplier() { return multiplier_; }
    // A multiplier that is not a positive finite number leaves the prices as in the scene.
    static void SetMultiplier(double multiplier);
    // `scenePrice` times the multiplier, rounded half to even, within the int32 range; a price
    // above 0 stays at least 1, so every level can still be bought.
    static std::int32_t Of(std::int32_t scenePrice) { return Of(scenePrice, multiplier_); }
    static std::int32_t Of(std::int32_t scenePrice, double multiplier);

    // The multiplier the total stored under `identifier` was paid at. A total without one was
    // paid at the scene's prices (×1), as every total stored before prices had a multiplier.
    static double PaidAt(const std::string& identifier);
    // Written in the same frame as the total it describes, so the frame's one commit keeps the
    // two together. ×1 is kept as no key, which leaves the stores of unmultiplied play as they
    // always were.
    static void KeepPaidAt(const std::string& identifier, double multiplier);
    static std::string PaidAtKey(const std::string& identifier) { return identifier + "_PaidAtMultiplier"; }
    // The shortest text that reads back as the same multiplier ("2", "0.5").
    static std::string Text(double multiplier);

    // The whole steps of `fee` that pay the same share of `price` as `paid` paid of `was`, the
    // level's price when it was paid, to the nearest step (halves to even). Never every step
    // of `price`: a conversion completes no level; a level of no price takes no step.
    static std::int32_t StepsOfShare(std::int64_t paid, std::int32_t was, std::int32_t price,
                                     std::int32_t fee);

private:
    static inline double multiplier_ = 1;
};

}  // namespace game
