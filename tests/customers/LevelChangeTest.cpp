// "Next level" played through: the scene loads again with the next layout while the walkable
// area of the one before is still baked, and every customer comes back at its saved place.
#include <map>
#include <string>

#include "CustomerScene.h"
#include "customers/SavedPosition.h"

namespace customers_test {
namespace {

using game::AIController;

constexpr Vec3 kSpawner{0, 0, 2};

class LevelChange : public CustomerScene {
protected:
    void SetUp() override {
        CustomerScene::SetUp();
        engine::Engine::Get().SetSceneLoader([this](const std::string&, std::string&) {
            Build();
            return true;
        });
        std::string error;
        ASSERT_TRUE(engine::Engine::Get().LoadSceneNow("level", error)) << error;
    }

    // Two layouts on one hall (x -10..10, z 0..20). The first adds an east wing (x 10..30) and
    // sends its guests there; the second has no wing, and its walk points are in the hall.
    void Build() {
        GameObject* managers = GameObject::Create("Managers");
        managers->SetActive(false);
        managers->AddComponent<game::DataManager>();
        manager = managers->AddComponent<game::GameManager>();
        surface = managers->AddComponent<engine::NavMeshSurface>();
        manager->navMesh = surface;
        GameObject* first = Layout("Level1", {{18, 0.2f, 4}, {26, 0.2f, 16}, {22, 0.2f, 10}});
        Floor(*first, {20, -0.5f, 10});
        GameObject* second = Layout("Level2", {{-6, 0.2f, 6}, {6, 0.2f, 14}});
        manager->levels = {first, second};
        managers->SetActive(true);
        Spawner({{-2, 0, 2}, {0, 0, 2}, {2, 0, 2}}, kSpawner);
    }
    static GameObject* Layout(const std::string& name, const std::vector<Vec3>& walkPoints) {
        GameObject* root = GameObject::Create(name);
        Floor(*root, {0, -0.5f, 10});
        for (Vec3 p : walkPoints) {
            GameObject* o = GameObject::Create("WalkPoint", &root->transform());
            o->transform().SetPosition(p);
            o->AddComponent<game::AIPoints>();
        }
        return root;
    }
    static void Floor(GameObject& root, Vec3 at) {
        GameObject* floor = GameObject::Create("Floor", &root.transform());
        floor->transform().SetPosition(at);
        floor->AddComponent<engine::BoxCollider>()->size = {20, 1, 20};
    }
    static std::vector<AIController*> Customers() {
        return engine::Engine::Get().FindObjectsOfType<AIController>();
    }
};

TEST_F(LevelChange, GuestsSavedOffTheNextLayoutStartAtTheSpawnerOnceEachAndWalkOn) {
    Seconds(15);
    for (int i = 0; i < 3; ++i) {
        std::optional<engine::Vec2> saved =
            game::ParseSavedPosition(engine::PlayerPrefs::GetString("AI_" + std::to_string(i)));
        ASSERT_TRUE(saved);
        ASSERT_GT(saved->x, 10.5f) << "AI_" << i << " was saved in the east wing";
    }

    manager->OnGameFinished();
    Frames(1);
    ASSERT_EQ(engine::PlayerPrefs::GetInt("Level"), 1);
    ASSERT_EQ(Customers().size(), 3u);
    Seconds(0.5);  // the new layout's first rebake
    for (AIController* c : Customers()) {
        SCOPED_TRACE(c->AIActorId);
        EXPECT_TRUE(c->agent->isOnNavMesh());
        EXPECT_LT(c->transform().position().x, 10) << "in the hall";
        EXPECT_EQ(LogLines("(" + c->AIActorId + "): its start"), 1);
    }

    // Nobody stands still for long: each guest moves in every three-second stretch but for a
    // show (there are no workers here) and never stands off the area.
    std::map<std::string, Vec3> last;
    std::map<std::string, int> stillFor;
    for (int second = 0; second < 20; ++second) {
        Seconds(1);
        for (AIController* c : Customers()) {
            SCOPED_TRACE(c->AIActorId);
            ASSERT_TRUE(c->agent->isOnNavMesh()) << "second " << second;
            Vec3 here = c->transform().position();
            auto it = last.find(c->AIActorId);
            if (it != last.end() && Ground(here, it->second) < 0.05f) {
                EXPECT_LT(++stillFor[c->AIActorId], 4) << "still since second " << second - 3;
            } else {
                stillFor[c->AIActorId] = 0;
            }
            last[c->AIActorId] = here;
        }
    }
    for (AIController* c : Customers())
        EXPECT_EQ(LogLines("(" + c->AIActorId + "): its start"), 1) << "warned once";
}

}  // namespace
}  // namespace customers_test
