#pragma once
// A tile's root: counts the tile's objects still below level 1 (furniture and cash machines;
// workers and the unlock zones do not count) on its zones' labels, and opens every zone on the
// tick that finds none left, then stops ticking.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "establishment/TileUpgrade.h"
#include "establishment/Upgradable.h"

namespace game {

class TileController : public engine::Component {
    MANSION_COMPONENT(TileController, engine::Component)

public:
    static constexpr float kZoneGrowTime = 0.5f;     // [seconds]
    static constexpr float kVipClientDelay = 0.55f;  // [seconds] after the first frame

    static void Describe(engine::ComponentType& t);
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    void ActivateVipClient();

    // Set in the scene.
    engine::Ref<engine::GameObject> vipClient;
    // Run-time.
    std::vector<engine::Ref<Upgradable>> thingsToUpgrade;
    std::vector<engine::Ref<TileUpgrade>> tileUpgradeZones;
    std::int32_t StartingCount = 0;
};

}  // namespace game
