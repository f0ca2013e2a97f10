// The customers' part of the level scene, written as the scene and the level layouts carry it:
// the spawner with its spawn points and its looks, walk points and a VIP on a tile.
#include <string>

#include <nlohmann/json.hpp>

#include "CustomerScene.h"
#include "engine/scene/SceneLoader.h"
#include "establishment/TileController.h"

namespace customers_test {
namespace {

using game::AIController;

// What the level scene adds (beside its managers): the looks the spawner draws from, kept
// inactive, and the spawner at the entrance.
constexpr const char* kSceneObjects = R"([
  {
    "name": "CustomerLooks",
    "active": false,
    "children": [
      {"name": "Suit", "template": "customers/guest_suit"},
      {"name": "Gown", "template": "customers/guest_gown"},
      {"name": "Dancer", "template": "customers/guest_dancer"}
    ]
  },
  {
    "name": "Customers",
    "position": [0, 0, 6],
    "components": [
      {
        "type": "AISpawner",
        "AISpawnPoint": ["Customers/SpawnPoint_0", "Customers/SpawnPoint_1", "Customers/SpawnPoint_2"],
        "CustomerPrefab": ["CustomerLooks/Suit", "CustomerLooks/Gown", "CustomerLooks/Dancer"]
      }
    ],
    "children": [
      {"name": "SpawnPoint_0", "position": [-2.5, 0, 0]},
      {"name": "SpawnPoint_1", "position": [0, 0, 0]},
      {"name": "SpawnPoint_2", "position": [2.5, 0, 0]}
    ]
  }
])";

// A tile as a layout carries it: walk points from the template, and the VIP placed inactive
// for its TileController to show.
constexpr const char* kTile = R"({
  "name": "VipSalon",
  "active": false,
  "position": [0, 0, 14],
  "components": [{"type": "TileController", "vipClient": "VipSalon/VipClient"}],
  "children": [
    {
      "name": "WalkPoints",
      "children": [
        {"name": "WalkPoint_0", "template": "customers/walk_point", "position": [-3.5, 0, -3.5]},
        {"name": "WalkPoint_1", "template": "customers/walk_point", "position": [3.5, 0, 3.5]}
      ]
    },
    {
      "name": "VipClient",
      "template": "customers/vip_guest",
      "active": false,
      "position": [2, 0, 1],
      "components": [{"type": "AIController", "AIActorId": "VIP_parlour_salon", "vipEarning": 750}]
    }
  ]
})";

class SceneContent : public CustomerScene {
protected:
    void Load() {
        nlohmann::json scene{{"objects", nlohmann::json::parse(kSceneObjects)}};
        scene["objects"].push_back(nlohmann::json::parse(kTile));
        std::string error;
        ASSERT_TRUE(engine::SceneLoader::LoadJson(scene, "customers scene", error)) << error;
    }
};

TEST_F(SceneContent, TheSceneSpawnsItsCustomersAtTheEntranceAndTheTileBringsWalkPointsAndItsVip) {
    BuildScene();
    Remote(R"({"VIP_COSTUMER_ACTIVE": "true"})");
    Load();
    EXPECT_EQ(engine::Engine::Get().FindObjectsOfType<AIController>().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        GameObject* found = nullptr;
        for (AIController* c : engine::Engine::Get().FindObjectsOfType<AIController>())
            if (c->AIActorId == "AI_" + std::to_string(i)) found = &c->gameObject();
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(found->transform().position(), (Vec3{-2.5f + 2.5f * static_cast<float>(i), 1, 6}));
        EXPECT_EQ(found->transform().parent(), nullptr);
    }
    Frames(1);
    EXPECT_TRUE(game::AISpawner::Points.empty()) << "the tile is still hidden";

    GameObject* tile = nullptr;
    for (const auto& o : engine::Engine::Get().Objects())
        if (o->Path() == "VipSalon") tile = o.get();
    ASSERT_NE(tile, nullptr);
    tile->SetActive(true);
    Frames(1);
    EXPECT_EQ(game::AISpawner::Points, (std::vector<Vec3>{{-3.5f, 0, 10.5f}, {3.5f, 0, 17.5f}}));
    Seconds(0.7);
    GameObject* vip = engine::Engine::Get().Find("VipSalon/VipClient");
    ASSERT_NE(vip, nullptr);
    auto* c = vip->GetComponent<AIController>();
    EXPECT_TRUE(c->unAcquiredVipActor);
    EXPECT_EQ(c->vipEarning, 750);
    EXPECT_TRUE(vip->CompareTag("VipActor"));

    Seconds(5);
    for (AIController* guest : engine::Engine::Get().FindObjectsOfType<AIController>()) {
        if (guest == c) continue;
        int i = guest->AIActorId.back() - '0';
        EXPECT_GT(Ground(guest->transform().position(), {-2.5f + 2.5f * static_cast<float>(i), 0, 6}), 0.5f)
            << guest->AIActorId << " walked in";
    }
}

}  // namespace
}  // namespace customers_test
