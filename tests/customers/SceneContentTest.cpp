// The customers' part of the level scene, written as the scene and the level layouts carry it:
// the spawner with its spawn points and its looks, walk points and a VIP on a tile.
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "CustomerScene.h"
#include "engine/scene/SceneLoader.h"
#include "establishment/GateController.h"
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

// Feeds the two JSON texts above through the scene loader, so the tests see the content as it is
// written rather than objects put together in code.
class SceneContent : public CustomerScene {
protected:
    // The tile is pushed behind the scene's own objects, so the looks and the spawner come first
    // in the list. A failed ASSERT here returns only from Load; the calling test goes on to its
    // next line.
    void Load() {
        nlohmann::json scene{{"objects", nlohmann::json::parse(kSceneObjects)}};
        scene["objects"].push_back(nlohmann::json::parse(kTile));
        std::string error;
        ASSERT_TRUE(engine::SceneLoader::LoadJson(scene, "customers scene", error)) << error;
    }
};

TEST_F(SceneContent, TheSceneSpawnsItsCustomersAtTheEntranceAndTheTileBringsWalkPointsAndItsVip) {
    BuildScene();
    // Set before the load: a VIP removes itself on its first frame when this switch is not "true",
    // and the checks further down need it.
    Remote(R"({"VIP_COSTUMER_ACTIVE": "true"})");
    Load();
    // Only the three spawned guests count. The looks and the tile's VIP are inactive at this
    // point, and the search without an argument leaves inactive objects out. No frame has run yet,
    // so the spawner does its work during the load.
    EXPECT_EQ(engine::Engine::Get().FindObjectsOfType<AIController>().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Guests are matched by id, not by their place in the result, so the check does not depend
        // on the order of the search.
        GameObject* found = nullptr;
        for (AIController* c : engine::Engine::Get().FindObjectsOfType<AIController>())
            if (c->AIActorId == "AI_" + std::to_string(i)) found = &c->gameObject();
        ASSERT_NE(found, nullptr) << i;
        // The x values -2.5, 0 and 2.5 come from the spawn points, z 6 from the parent
        // "Customers". The height is 1 although the points lie at 0, because guests start one unit
        // up.
        EXPECT_EQ(found->transform().position(), (Vec3{-2.5f + 2.5f * static_cast<float>(i), 1, 6}));
        // The looks hang under an inactive object. A guest left under that parent would be
        // inactive with it.
        EXPECT_EQ(found->transform().parent(), nullptr);
    }
    Frames(1);
    EXPECT_TRUE(game::AISpawner::Points.empty()) << "the tile is still hidden";

    GameObject* tile = nullptr;
    // Walks the complete object list by path, since the tile is still inactive and must be found
    // all the same.
    for (const auto& o : engine::Engine::Get().Objects())
        if (o->Path() == "VipSalon") tile = o.get();
    ASSERT_NE(tile, nullptr);
    tile->SetActive(true);
    Frames(1);
    // World positions: the tile at (0, 0, 14) plus the local (-3.5, 0, -3.5) gives (-3.5, 0,
    // 10.5), and plus (3.5, 0, 3.5) gives (3.5, 0, 17.5). The order is that of the layout.
    EXPECT_EQ(game::AISpawner::Points, (std::vector<Vec3>{{-3.5f, 0, 10.5f}, {3.5f, 0, 17.5f}}));
    Seconds(0.7);
    GameObject* vip = engine::Engine::Get().Find("VipSalon/VipClient");
    ASSERT_NE(vip, nullptr);
    auto* c = vip->GetComponent<AIController>();
    // Nothing is stored under "VIP_parlour_salon", and a stored place is what marks a VIP as
    // bought.
    EXPECT_TRUE(c->unAcquiredVipActor);
    // The layout's own entry wins over the template: the same template without such an entry earns
    // 600 in the VIP tests.
    EXPECT_EQ(c->vipEarning, 750);
    EXPECT_TRUE(vip->CompareTag("VipActor"));

    Seconds(5);
    for (AIController* guest : engine::Engine::Get().FindObjectsOfType<AIController>()) {
        // The VIP's id ends in a letter, so the digit arithmetic below would give no spawn point
        // for it.
        if (guest == c) continue;
        // Takes the last character as the number, "AI_2" giving 2. This holds for ids up to
        // "AI_9".
        int i = guest->AIActorId.back() - '0';
        // Ground leaves the height out, so the guest's one unit above the floor does not count as
        // having walked.
        EXPECT_GT(Ground(guest->transform().position(), {-2.5f + 2.5f * static_cast<float>(i), 0, 6}), 0.5f)
            << guest->AIActorId << " walked in";
    }
}

// Each look walks from the hall through the entrance to the porch and back: the door opens
// for it, closes behind it, and the first one through ends the first-run hints.
TEST_F(SceneContent, EveryLookOpensTheEntranceDoorAndEndsTheFirstRunHint) {
    for (const char* look :
         {"customers/guest_suit", "customers/guest_gown", "customers/guest_dancer", "customers/vip_guest"}) {
        SCOPED_TRACE(look);
        // A fresh install for each.
        TearDown();
        SetUp();
        // The end of the hints is stored in the preferences. Without this, the second look would
        // find the hint already ended by the first and the check for a first start would fail.
        engine::PlayerPrefs::DeleteAll();
        BuildScene();
        Remote(R"({"VIP_COSTUMER_ACTIVE": "true"})");
        GameObject* entrance = engine::Instantiate(*Template("establishment/entrance_gate"), {0, 0, 10},
                                                   engine::Quat::Identity());
        auto* gate = entrance->GetComponent<game::GateController>();
        ASSERT_TRUE(gate->anim);
        Frames(1);
        ASSERT_TRUE(gate->tutorialHintPanel->activeSelf()) << "a first start shows the hint";
        // One point on each side of the door at z 10 and both on its axis, so every walk between
        // them passes through the entrance.
        WalkPoints({{0, 0.2f, 4}, {0, 0.2f, 16}});
        AIController* guest = Customer({0, 1, 4}, look);
        guest->gameObject().SetActive(true);

        bool opened = false, closedAgain = false;
        // At most 30 seconds of 60 frames each; the loop ends as soon as the door has closed
        // again.
        for (int frame = 0; frame < 60 * 30 && !closedAgain; ++frame) {
            Frames(1);
            const bool open = gate->anim->GetBool("Open");
            opened = opened || open;
            // Counts only a door that was open before, is shut now, and has the guest more than 2
            // units away, at z below 8 or above 12. A door shutting on a guest in the doorway does
            // not pass.
            closedAgain = opened && !open && std::fabs(guest->transform().position().z - 10) > 2;
        }
        EXPECT_TRUE(opened);
        EXPECT_TRUE(closedAgain) << "the door closes once the guest is through";
        // Back at zero, so the guest that was counted in at the door was counted out too.
        EXPECT_EQ(gate->actorCount, 0);
        EXPECT_EQ(engine::PlayerPrefs::GetInt(game::GateController::kTutorialKey), 1);
        EXPECT_FALSE(gate->tutorialHintPanel->activeSelf());
        EXPECT_FALSE(gate->tutorialWayHint->activeSelf());
    }
}

// The scene's spawner and every layout as the level scene holds them, with every tile shown:
// each walk point is a place a guest can walk to from the spawner and arrive at.
TEST_F(SceneContent, EveryWalkPointOfEveryLayoutCanBeWalkedToFromTheSpawner) {
    nlohmann::json level;
    std::ifstream(std::string(MANSION_TEST_CONTENT_DIR) + "/scenes/level.json") >> level;
    const std::set<std::string> parts{"Managers", "NavMesh", "CustomerLooks", "Customers",
                                      "Level1",   "Level2",  "Level3"};
    nlohmann::json scene{{"objects", nlohmann::json::array()}};
    // An object without a name yields the empty string, which is not in the set, and is left out.
    for (const nlohmann::json& o : level["objects"])
        if (parts.contains(o.value("name", ""))) scene["objects"].push_back(o);
    // Fails when one of the names is not at the top level of the scene or stands there twice.
    ASSERT_EQ(scene["objects"].size(), parts.size());

    for (int layout = 0; layout < 3; ++layout) {
        SCOPED_TRACE("Level " + std::to_string(layout));
        TearDown();
        SetUp();
        // Chosen before the load, so the scene's start-up already sees which layout to show.
        engine::PlayerPrefs::SetInt("Level", layout);
        std::string error;
        ASSERT_TRUE(engine::SceneLoader::LoadJson(scene, "level scene", error)) << error;
        Frames(1);
        // The argument true brings in hidden tiles as well. Only those whose parent is active are
        // shown, which keeps the tiles of the other two layouts hidden.
        for (game::TileController* tile : engine::Engine::Get().FindObjectsOfType<game::TileController>(true))
            if (tile->transform().parent() != nullptr &&
                tile->transform().parent()->gameObject().activeInHierarchy())
                tile->gameObject().SetActive(true);
        // The tiles just shown change the floor, so the mesh has to be asked for again before any
        // path is searched. The half second covers that and lets the walk points settle.
        game::GameManager::UpdateNavMeshRequest();
        Seconds(0.5);
        ASSERT_TRUE(game::AISpawner::Instance);
        const Vec3 spawner = game::AISpawner::Instance->transform().position();
        // A lower bound, so the loop below cannot pass merely because hardly any points were
        // registered.
        ASSERT_GE(game::AISpawner::Points.size(), 16u) << "every tile's walk points";
        for (Vec3 point : game::AISpawner::Points) {
            std::vector<Vec3> corners;
            // Two checks are needed: the status says that the route is whole, and the last corner
            // says that its end lies near enough to the point for a guest to count as arrived.
            engine::NavPathStatus status = engine::NavMesh::world().FindPath(spawner, point, corners);
            EXPECT_EQ(status, engine::NavPathStatus::Complete) << "(" << point.x << ", " << point.z << ")";
            if (!corners.empty()) {
                EXPECT_LT(Ground(corners.back(), point), AIController::kArrivalDistance)
                    << "(" << point.x << ", " << point.z << ")";
            }
        }
    }
}

}  // namespace
}  // namespace customers_test
