#pragma once
// A one-shot purchase: a price on a label, paid down in 100 equal steps; when paid it reveals
// the purchased item, deactivates itself and asks for a walkable-area rebake.
//
// What has been paid into it is stored under `identifier` after every step, as an upgradable
// object's total is, and like those keys it is kept when a level ends. A restarted scene, or a
// layout that comes round again, shows the zone where it was left: for sale at the price still
// due, or sold (item shown, zone gone, nothing charged). A zone without an identifier keeps
// nothing and is offered again at its scene price. A total paid at another price multiplier
// than the one in force is converted on the first frame: a sold zone stays sold, a part paid
// stays the same share of the new price (Prices).
//
// The player pays it like an upgradable object: while the avatar stands still in the zone's
// trigger (tag "PurchaseZone") with the same gating and one step per cooldown, it calls
// PayFee() when `fee` <= Money and subtracts the result from Money.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace game {

class PurchaseZone : public engine::Component {
    MANSION_COMPONENT(PurchaseZone, engine::Component)

public:
    static constexpr int kSteps = 100;
    // ceil(price / 100), in single precision.
    static std::int32_t FeeOf(std::int32_t price);

    static void Describe(engine::ComponentType& t);
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;

    // One step; answers what the payer is charged: `fee`, or on the last step 0 or the
    // negative overshoot.
    virtual std::int32_t PayFee();
    void ComplatePurchase();

    engine::Ref<engine::Text> textMesh;
    engine::Ref<engine::GameObject> itemToPurchase;
    std::int32_t price = 0;      // counts down to 0 as the zone is paid
    std::int32_t fee = 0;        // ceil(price / 100), fixed on the first frame
    std::string identifier;      // preference key of pricePaid; unique among all stored objects
    std::int32_t pricePaid = 0;  // all fees paid in while the zone was for sale; stored

private:
    // The stored total at the prices in force, from one paid at `paidAt_`.
    void ConvertPaid(std::int32_t scenePrice);

    double paidAt_ = 1;  // the multiplier pricePaid was paid at
};

}  // namespace game
