#include "establishment/PurchaseZone.h"

#include <algorithm>
#include <cmath>

#include "game/GameManager.h"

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
}

void PurchaseZone::Start() {
    fee = static_cast<std::int32_t>(std::ceil(static_cast<float>(price) / static_cast<float>(kSteps)));
    GameManager::UpdatePriceText(textMesh, static_cast<float>(price));
}

std::int32_t PurchaseZone::PayFee() {
    price -= fee;
    const std::int32_t charged = std::min(price, fee);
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
