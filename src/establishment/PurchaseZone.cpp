/*
 * Sells one item in steps and remembers the paid amount under the zone's identifier. Awake loads
 * the stored amount and the price multiplier it was paid at; Start then scales the price, converts
 * the amount if the multiplier has changed, and offers the rest. PayFee takes one step and stores
 * the new total, and the purchase completes once nothing is due, from a payment or straight from
 * Start.
 */
#include "establishment/PurchaseZone.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/GameManager.h"
#include "game/Prices.h"

namespace game {

void PurchaseZone::Describe(engine::ComponentType& t) {
    t.Method("ComplatePurchase", &PurchaseZone::ComplatePurchase);
}

void PurchaseZone::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "textMesh", textMesh);
    engine::Field(v, "itemToPurchase", itemToPurchase);
    engine::Field(v, "price", price);
    engine::State(v, "fee", fee);
    engine::Field(v, "identifier", identifier);
    engine::State(v, "pricePaid", pricePaid);
}

void PurchaseZone::Awake() {
    if (identifier.empty()) {
        engine::Log::Warning("PurchaseZone '" + gameObject().Path() +
                             "' has no identifier; what is paid into it is not kept over a restart");
        return;
    }
    pricePaid = engine::PlayerPrefs::GetInt(identifier, 0);
    if (pricePaid < 0) {
        // Never written by the game; the key is left as found until the next step writes it.
        engine::Log::Warning("PurchaseZone '" + gameObject().Path() + "': the stored total " +
                             std::to_string(pricePaid) + " under \"" + identifier +
                             "\" is negative; the zone starts unpaid");
        pricePaid = 0;
    }
    paidAt_ = Prices::PaidAt(identifier);
}

void PurchaseZone::Start() {
    // Kept because price is overwritten next, while the conversion needs the unscaled value to
    // work out the old price.
    const std::int32_t scenePrice = price;
    price = Prices::Of(scenePrice);
    fee = FeeOf(price);
    if (pricePaid > 0 && paidAt_ != Prices::Multiplier()) ConvertPaid(scenePrice);
    if (pricePaid > 0) {
        // The steps stay those of the whole price; only what is still due is offered.
        price = static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{price} - pricePaid, 0));
        if (price <= 0) ComplatePurchase();
    }
    GameManager::UpdatePriceText(textMesh, static_cast<float>(price));
}

// Rounds up, so a small positive price still yields a fee of at least 1 and payments make
// progress.
std::int32_t PurchaseZone::FeeOf(std::int32_t price) {
    return static_cast<std::int32_t>(std::ceil(static_cast<float>(price) / static_cast<float>(kSteps)));
}

void PurchaseZone::ConvertPaid(std::int32_t scenePrice) {
    const double was = paidAt_;
    const std::int32_t oldPrice = Prices::Of(scenePrice, was);
    const std::int32_t stored = pricePaid;
    // Sold is paid at least the price; stored is then every fee of the steps, as paying stores.
    const std::int64_t steps = stored >= oldPrice && fee > 0
                                   ? (std::int64_t{price} + fee - 1) / fee
                                   : Prices::StepsOfShare(stored, oldPrice, price, fee);
    pricePaid = static_cast<std::int32_t>(
        std::min<std::int64_t>(steps * fee, std::numeric_limits<std::int32_t>::max()));
    paidAt_ = Prices::Multiplier();
    engine::Log::Info("PurchaseZone '" + gameObject().Path() + "': the " + std::to_string(stored) +
                      " paid under \"" + identifier + "\" at prices times " + Prices::Text(was) + " is " +
                      std::to_string(pricePaid) + " at prices times " + Prices::Text(paidAt_));
    engine::PlayerPrefs::SetInt(identifier, pricePaid);
    // Stored along with the amount; with the old multiplier left in place, the next start would
    // convert the converted amount again.
    Prices::KeepPaidAt(identifier, paidAt_);
}

std::int32_t PurchaseZone::PayFee() {
    // Read before the subtraction: the payment that finishes the price is still recorded, but
    // later calls do not raise the stored total.
    const bool forSale = price > 0;
    price -= fee;
    const std::int32_t charged = std::min(price, fee);
    if (forSale && !identifier.empty()) {
        pricePaid += fee;
        engine::PlayerPrefs::SetInt(identifier, pricePaid);
        // Covers a zone that had nothing paid at Start and so was not converted; its first payment
        // records the multiplier now in force.
        if (paidAt_ != Prices::Multiplier()) {
            paidAt_ = Prices::Multiplier();
            Prices::KeepPaidAt(identifier, paidAt_);
        }
    }
    if (price <= 0) ComplatePurchase();
    GameManager::UpdatePriceText(textMesh, static_cast<float>(price));
    return charged;
}

void PurchaseZone::ComplatePurchase() {
    if (itemToPurchase) itemToPurchase->SetActive(true);
    gameObject().SetActive(false);
    // Requested last, after the item has appeared and the zone has gone, since both can change
    // where characters walk.
    GameManager::UpdateNavMeshRequest();
}

}  // namespace game
