/*
 * Exercises the manager that shows one level root, schedules navigation rebakes, applies stored
 * settings, labels prices and runs the cash and pop-in routines. Tests build roots, pass them to
 * Managers and step frames, since waking only hides the roots and sets the frame rate, while
 * picking the level and applying sound and haptics wait for the first frame. Reload tests install
 * a scene loader that calls Managers again, so finishing or failing a level travels through the
 * engine's own load. Gravity, audio pause and the rebake timer are static, so they outlast a
 * single manager.
 */
#include "game/GameManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GameplayFixture.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/tween/Tweens.h"
#include "money/Collectable.h"

namespace {

using engine::Application;
using engine::Engine;
using engine::GameObject;
using engine::PlayerPrefs;
using engine::Vec3;
using game::GameManager;

// The countdown runs out on one frame and the rebake starts on the next; a 0.1 s countdown
// in float frame steps may need one frame more.
constexpr double kFrameSlack = 2.5 / 60;

class GameManagerTest : public gameplay_test::GameplayFixture {
protected:
    std::vector<GameObject*> Roots(int n) {
        std::vector<GameObject*> roots;
        for (int i = 0; i < n; ++i) roots.push_back(GameObject::Create("Level" + std::to_string(i + 1)));
        return roots;
    }
    static std::vector<bool> Active(const std::vector<GameObject*>& roots) {
        std::vector<bool> out;
        for (GameObject* r : roots) out.push_back(r->activeSelf());
        return out;
    }
    // A floor to bake and the manager's surface; rebakes are counted by the surface.
    engine::NavMeshSurface* Surface() {
        // With a box one unit wide before scaling, this puts the floor's top at y 0 and its edges
        // 10 from the centre. So (1, 0, 1) lies on it and (40, 0, 40) well outside.
        GameObject* floor = GameObject::Create("Floor");
        floor->transform().SetPosition({0, -0.1f, 0});
        floor->transform().SetLocalScale({20, 0.2f, 20});
        floor->AddComponent<engine::BoxCollider>();
        auto* surface = GameObject::Create("NavMesh")->AddComponent<engine::NavMeshSurface>();
        manager->navMesh = surface;
        return surface;
    }
};

TEST_F(GameManagerTest, TheStoredLevelPicksTheOneActiveRootWrappingPastTheLast) {
    struct Case {
        int level;
        int roots;
        std::vector<bool> active;
    };
    // The root index is the level modulo the root count: level 5 with 3 roots gives 2, the last
    // one; level 3 gives 0; and a single root serves every level.
    for (const Case& c : std::vector<Case>{{0, 3, {true, false, false}},
                                           {2, 3, {false, false, true}},
                                           {5, 3, {false, false, true}},
                                           {3, 3, {true, false, false}},
                                           {4, 1, {true}}}) {
        SetUp();
        // The level must be stored before the first frame, when the manager reads it to choose a
        // root.
        PlayerPrefs::SetInt("Level", c.level);
        auto roots = Roots(c.roots);
        Managers(roots);
        EXPECT_EQ(Active(roots), std::vector<bool>(c.roots, false)) << "every root hides on wake";
        Frames(1);
        EXPECT_EQ(Active(roots), c.active) << "Level " << c.level << " with " << c.roots << " roots";
        TearDown();
    }
}

TEST_F(GameManagerTest, WakeSetsSixtyFramesPerSecondAndKeepsTheScreenAwake) {
    // Both settings start at other values, so the checks cannot pass on leftovers from an earlier
    // test.
    Application::targetFrameRate = -1;
    Application::sleepTimeout = 0;
    Managers(Roots(1));
    EXPECT_EQ(Application::targetFrameRate, 60);
    EXPECT_EQ(Application::sleepTimeout, Application::kNeverSleep);
}

TEST_F(GameManagerTest, ASecondManagerRemovesOnlyItsOwnComponent) {
    Managers(Roots(1));
    GameObject* other = GameObject::Create("Other");
    auto* second = other->AddComponent<GameManager>();
    // The reference turns empty when the component is destroyed, which a raw pointer could not
    // show.
    engine::Ref<GameManager> secondRef(second);
    Frames(1);
    EXPECT_FALSE(secondRef);
    EXPECT_FALSE(other->IsDestroyRequested());
    EXPECT_EQ(GameManager::Instance.get(), manager);
}

TEST_F(GameManagerTest, AfterStartExactlyOneRebakeFollowsAboutATenthOfASecondLater) {
    auto roots = Roots(1);
    Managers(roots);
    engine::NavMeshSurface* surface = Surface();
    Frames(1);  // the first frame: the countdown starts at 0.1 s
    double start = engine::Time::time();
    double bakedAt = -1;
    // Watching for 120 frames, well past the expected bake, catches a timer that keeps firing.
    // Only the first bake's time is kept.
    for (int i = 0; i < 120; ++i) {
        int before = surface->bakeCount();
        Frames(1);
        if (surface->bakeCount() > before && bakedAt < 0) bakedAt = engine::Time::time() - start;
    }
    EXPECT_EQ(surface->bakeCount(), 1);
    EXPECT_NEAR(bakedAt, 0.1, kFrameSlack);
    // The timer has to return to its idle value after baking; a countdown left running would bake
    // again.
    EXPECT_EQ(GameManager::navMeshBakeTimer, GameManager::kNoRebakePending);
}

TEST_F(GameManagerTest, RequestsLessThanATenthApartMakeOneRebakeATenthAfterTheLast) {
    Managers(Roots(1));
    engine::NavMeshSurface* surface = Surface();
    Seconds(1);
    // The rebake that follows the start is let through first, so the count of 1 is the baseline
    // for the requests below.
    ASSERT_EQ(surface->bakeCount(), 1);
    double last = 0;
    for (int i = 0; i < 3; ++i) {
        // Each request restarts the countdown. Requests fall at about 0, 0.05 and 0.10 s, so the
        // bake is due near 0.20 s; had the first kept its own deadline of 0.10 s, a second bake
        // would already show when the loop ends at 0.15 s.
        GameManager::UpdateNavMeshRequest();
        last = engine::Time::time();
        Seconds(0.05);
    }
    EXPECT_EQ(surface->bakeCount(), 1) << "still waiting: 0.05 s after the third request";
    double bakedAt = -1;
    for (int i = 0; i < 60 && bakedAt < 0; ++i) {
        Frames(1);
        if (surface->bakeCount() == 2) bakedAt = engine::Time::time() - last;
    }
    EXPECT_NEAR(bakedAt, 0.1, kFrameSlack);
    // One more second shows that the three requests were merged and not queued.
    Seconds(1);
    EXPECT_EQ(surface->bakeCount(), 2);
}

// Gravity is static and survives a reload. Scaling the current value on each wake would give four
// times the default after the first reload and eight after the second, so it must be derived from
// the default.
TEST_F(GameManagerTest, EveryLoadOfTheSceneLeavesGravityAtTwiceTheDefault) {
    int loads = 0;
    Engine::Get().SetSceneLoader([&](const std::string&, std::string&) {
        ++loads;
        Managers(Roots(2));
        return true;
    });
    std::string error;
    ASSERT_TRUE(Engine::Get().LoadSceneNow("level", error)) << error;
    Frames(1);
    Vec3 expected = Application::kDefaultGravity * 2;
    EXPECT_EQ(Application::gravity, expected);
    for (int reload = 0; reload < 2; ++reload) {
        GameManager::Instance->OnGameFinished();
        // The reload is carried out by the engine while frames run, so the new manager and its
        // gravity are examined only after stepping.
        Frames(2);
        EXPECT_EQ(Application::gravity, expected) << "after reload " << reload + 1;
    }
    EXPECT_EQ(loads, 3);
}

TEST_F(GameManagerTest, FinishingStoresTheNextLevelAndTheReloadShowsItsRoot) {
    // Captured by reference and refilled on each load, because the roots of the previous scene are
    // gone once the next is built.
    std::vector<GameObject*> roots;
    Engine::Get().SetSceneLoader([&](const std::string&, std::string&) {
        roots = Roots(2);
        Managers(roots);
        return true;
    });
    std::string error;
    ASSERT_TRUE(Engine::Get().LoadSceneNow("level", error));
    Frames(1);
    // Managers replaces the fixture's pointer on reload, so the first manager is held in a
    // reference that can tell it was destroyed.
    engine::Ref<GameManager> first(manager);
    first->OnGameFinished();
    Frames(2);
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 1);
    EXPECT_FALSE(first) << "the first manager went with its scene";
    EXPECT_TRUE(GameManager::Instance) << "the reloaded scene's manager took over";
    // Level 1 with two roots selects index 1.
    EXPECT_EQ(Active(roots), (std::vector<bool>{false, true}));

    GameManager::Instance->OnGameFailed();
    Frames(2);
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 1) << "failing keeps the level";
    EXPECT_EQ(Active(roots), (std::vector<bool>{false, true}));
}

// A counter stored by hand, or a very long career, can stand at the last int32: finishing
// there must not wrap it to the most negative level.
TEST_F(GameManagerTest, FinishingAtTheLastLevelNumberStaysThere) {
    std::vector<GameObject*> roots;
    Engine::Get().SetSceneLoader([&](const std::string&, std::string&) {
        roots = Roots(3);
        Managers(roots);
        return true;
    });
    constexpr std::int32_t kLast = std::numeric_limits<std::int32_t>::max();
    // Stored before the load so that the first manager already starts at 2147483647; adding one to
    // that would overflow a signed 32-bit integer.
    PlayerPrefs::SetInt("Level", kLast);
    std::string error;
    ASSERT_TRUE(Engine::Get().LoadSceneNow("level", error));
    Frames(1);
    GameManager::Instance->OnGameFinished();
    Frames(2);
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), kLast);
    // 2147483647 is 3 * 715827882 + 1, so the second of three roots is shown before and after
    // finishing.
    EXPECT_EQ(Active(roots), (std::vector<bool>{false, true, false})) << "the layout of the level kept";
}

TEST_F(GameManagerTest, TheStoredSoundDecidesTheAudioPauseAtStart) {
    Managers(Roots(1));
    // Paused beforehand, so the first frame must actively clear the pause, not merely leave it
    // alone.
    Application::audioPause = true;
    Frames(1);
    EXPECT_FALSE(Application::audioPause) << "no stored Sound: audio plays";

    // A second scene within one test: the fixture is set up again, and the setting is stored
    // before the frame that reads it.
    SetUp();
    PlayerPrefs::SetInt("Sound", 0);
    Managers(Roots(1));
    Frames(1);
    EXPECT_TRUE(Application::audioPause);
}

TEST_F(GameManagerTest, TheStoredVibrationSwitchesTheHapticsAtStart) {
    PlayerPrefs::SetInt("Vibration", 0);
    Managers(Roots(1));
    Frames(1);
    EXPECT_FALSE(engine::Platform::haptics().IsActive());
}

TEST_F(GameManagerTest, PointsOnTheBakedFloorAreOnTheWalkableAreaOthersAreLogged) {
    Managers(Roots(1));
    Surface();
    // No bake is requested here; half a second is enough for the one that follows the start.
    Seconds(0.5);
    EXPECT_TRUE(manager->CheckPointOnNavMesh({1, 0, 1}));
    EXPECT_FALSE(Logged("Out of NavMesh"));
    EXPECT_FALSE(manager->CheckPointOnNavMesh({40, 0, 40}));
    EXPECT_TRUE(Logged("Out of NavMesh : (40.00, 0.00, 40.00)"));
}

// Ties go to the even neighbour, so 2.5 becomes 2 while 3.5 becomes 4. A small negative such as
// -0.4 must print as "$0" without the minus of a negative zero, and a real negative keeps its sign
// after the dollar sign.
TEST_F(GameManagerTest, PriceLabelsRoundHalvesToTheEvenNeighbour) {
    engine::Text* label = Label("Price");
    struct Case {
        float price;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{2.5f, "$2"},
                                           {3.5f, "$4"},
                                           {250, "$250"},
                                           {1.4f, "$1"},
                                           {0, "$0"},
                                           {-0.4f, "$0"},
                                           {-2, "$-2"}}) {
        GameManager::UpdatePriceText(label, c.price);
        EXPECT_EQ(label->text(), c.text) << c.price;
    }
    // Taken while the label still exists; the reference empties once the object is destroyed, and
    // the update has to notice that.
    engine::Ref<engine::Text> gone(label);
    engine::Destroy(&label->gameObject());
    Frames(1);
    GameManager::UpdatePriceText(gone, 7);  // a destroyed label: nothing happens
}

// Owns the staged routines a test starts.
class RoutineHost : public engine::Component {
    MANSION_COMPONENT(RoutineHost, engine::Component)
};

// Counts cash items as they appear, frame by frame.
class SpawnTimes : public GameManagerTest {
protected:
    static constexpr double kDt = 0.01;
    // The template is a Collectable itself, so it turns up in searches and the counts leave it out
    // by address.
    GameObject* Template() {
        GameObject* t = GameObject::Create("CashTemplate");
        t->transform().SetPosition({50, 0, 50});
        t->SetTag("Collectable");
        t->AddComponent<game::Collectable>();
        return t;
    }
    // Starts the cash routine and returns, for each new item, the seconds since the start. The
    // template must stay alive for the whole run, since items are made from it while frames pass.
    std::vector<double> Run(GameObject& cash, int amount, engine::Ref<engine::Transform> target,
                            double seconds) {
        GameObject* host = GameObject::Create("Host");
        auto* owner = host->AddComponent<RoutineHost>();
        double start = engine::Time::time();
        owner->StartCoroutine(GameManager::InstantiateCollectable(amount, {1, 2, 3}, &cash, target));
        std::vector<double> times;
        std::size_t seen = 0;
        auto count = [&] {
            std::size_t n = 0;
            for (auto* c : Engine::Get().FindObjectsOfType<game::Collectable>(true))
                if (&c->gameObject() != &cash) ++n;
            return n;
        };
        auto record = [&] {
            // One time is added per item above the highest count so far, so two items on one frame
            // get two equal times. A later item is noticed only while the earlier ones still
            // exist.
            for (std::size_t n = count(); seen < n; ++seen) times.push_back(engine::Time::time() - start);
        };
        // The routine runs up to its first wait inside StartCoroutine, so the first item is
        // recorded here, before a frame has passed.
        record();
        // Frames of 0.01 s: the waits end on frames, so the delta must divide 0.24 s.
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            Frames(1, kDt);
            record();
        }
        return times;
    }
};

TEST_F(SpawnTimes, NoItemsForZeroAndThreeItemsAQuarterSecondApart) {
    Managers(Roots(1));
    Frames(1);
    GameObject* cash = Template();
    // The empty run comes first because it leaves nothing behind; leftover items would be counted
    // at the start of the next run.
    EXPECT_TRUE(Run(*cash, 0, nullptr, 0.5).empty());
    std::vector<double> times = Run(*cash, 3, nullptr, 0.6);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0], 0.0, 1e-9) << "the first item on the frame it is started";
    EXPECT_NEAR(times[1], 0.24, 1e-6);
    EXPECT_NEAR(times[2], 0.48, 1e-6);
}

TEST_F(SpawnTimes, ItemsSpawnedAfterTheTargetWentAwayRiseInsteadOfArcing) {
    Managers(Roots(1));
    Frames(1);
    GameObject* cash = Template();
    GameObject* target = GameObject::Create("Target");
    target->transform().SetPosition({10, 0, 0});
    GameObject* host = GameObject::Create("Host");
    // The target is handed over as a reference that empties when the object is destroyed, and the
    // routine looks at it again for each item.
    host->AddComponent<RoutineHost>()->StartCoroutine(
        GameManager::InstantiateCollectable(2, {0, 0, 0}, cash, &target->transform()));
    engine::Destroy(target);
    // Long enough for the second item at 0.24 s, while the first has been flying for about 0.3 s.
    // flightTimer advances only on the arc, so it tells the two kinds of motion apart.
    Seconds(0.3);
    // The arc turns its item by 90 degrees at once; the rise does not.
    std::vector<game::Collectable*> items;
    for (auto* c : Engine::Get().FindObjectsOfType<game::Collectable>(true))
        if (&c->gameObject() != cash) items.push_back(c);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_GT(items[0]->flightTimer, 0.2f) << "the first arced toward the target while it lived";
    EXPECT_EQ(items[1]->flightTimer, 0.0f) << "the second, made after it was gone, rises and vanishes";
}

TEST_F(GameManagerTest, DoScalePopsFromNothingPastItsScaleAndSettles) {
    Managers(Roots(1));
    GameObject* sofa = GameObject::Create("Sofa");
    sofa->transform().SetLocalScale({2, 2, 2});
    // The routine must read the target scale before it zeroes it. Its first step runs at once, so
    // the sofa is already at zero before a frame is drawn.
    manager->StartCoroutine(GameManager::DoScale(&sofa->transform()));
    EXPECT_EQ(sofa->transform().localScale(), Vec3::Zero());
    float peak = 0;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        peak = std::max(peak, sofa->transform().localScale().x);
    }
    // The overshoot is a tenth of the original scale: 2 * 1.1 = 2.2. The final scale is compared
    // exactly, so the routine has to end on the stored value and not on a rounded near miss.
    EXPECT_NEAR(peak, 2.2f, 0.02f);
    EXPECT_EQ(sofa->transform().localScale(), (Vec3{2, 2, 2}));
}

}  // namespace
