#include "establishment/PurchaseZone.h"

#include <algorithm>
#include <cmath>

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
}

void PurchaseZone::Start() {
    price = Prices::Of(price);
    fee = static_cast<std::int32_t>(std::ceil(static_cast<float>(price) / static_cast<float>(kSteps)));
    if (pricePaid > 0) {
        // The steps stay those of the whole price; only what is still due is offered.
        price = static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{price} - pricePaid, 0));
        if (price <= 0) ComplatePurchase();
    }
    GameManager::UpdatePriceText(textMesh, static_cast<float>(price));
}

std::int32_t PurchaseZone::PayFee() {
    const bool forSale = price > 0;
    price -= fee;
    const std::int32_t charged = std::min(price, fee);
    if (forSale && !identifier.empty()) {
        pricePaid += fee;
        engine::PlayerPrefs::SetInt(identifier, pricePaid);
    }
    if (price <= 0) ComplatePurchase();
    GameManager::UpdatePriceText(textMesh, static_cast<float>(price));
    return charged;
}

void PurchaseZone::ComplatePurchase() {
    if (itemToPurchase) itemToPurchase->SetActive(true);
    gameObject().SetActive(false);
    GameManager::UpdateNavMeshRequest();
}

}  // namespace game
