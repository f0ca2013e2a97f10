#include "establishment/TileController.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"
#include "establishment/Worker.h"

namespace game {

void TileController::Describe(engine::ComponentType& t) {
    t.Method("ActivateVipClient", &TileController::ActivateVipClient);
}

void TileController::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "vipClient", vipClient);
    engine::State(v, "thingsToUpgrade", thingsToUpgrade);
    engine::State(v, "tileUpgradeZones", tileUpgradeZones);
    engine::State(v, "StartingCount", StartingCount);
}

void TileController::Start() {
    thingsToUpgrade.clear();
    tileUpgradeZones.clear();
    // A zone removed on wake (another side leads to its tile) is still a child until the end
    // of the frame; it is not one of the tile's zones.
    for (TileUpgrade* zone : gameObject().GetComponentsInChildren<TileUpgrade>(true))
        if (!zone->gameObject().IsDestroyRequested()) tileUpgradeZones.emplace_back(zone);
    for (Upgradable* u : gameObject().GetComponentsInChildren<Upgradable>(false)) {
        // Bartenders are workers; cash machines count.
        if (u->Type().IsA(TileUpgrade::StaticType()) || u->Type().IsA(Worker::StaticType())) continue;
        thingsToUpgrade.emplace_back(u);
    }
    for (const auto& zone : tileUpgradeZones) {
        engine::Transform& t = zone->transform();
        t.SetLocalScale(engine::Vec3::Zero());
        engine::Tweens::Scale(t, 1.0f, kZoneGrowTime);
    }
    StartingCount = static_cast<std::int32_t>(thingsToUpgrade.size());
    if (vipClient) Invoke("ActivateVipClient", kVipClientDelay);
}

void TileController::Update() {
    // An object destroyed before it was bought can never be bought: it no longer holds the
    // zones back.
    std::erase_if(thingsToUpgrade, [](const engine::Ref<Upgradable>& u) { return !u || u->upgradeLevel > 0; });
    if (!thingsToUpgrade.empty()) {
        const std::string progress = std::to_string(StartingCount - static_cast<std::int32_t>(thingsToUpgrade.size())) +
                                     "/" + std::to_string(StartingCount);
        for (const auto& zone : tileUpgradeZones)
            if (zone && zone->priceText) zone->priceText->SetText(progress);
        return;
    }
    for (const auto& zone : tileUpgradeZones)
        if (zone && zone->isLocked) zone->ActivateZone();
    SetEnabled(false);
}

void TileController::ActivateVipClient() {
    if (vipClient) vipClient->SetActive(true);
}

}  // namespace game
