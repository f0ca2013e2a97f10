/*
 * Checks what a scene change destroys, what it keeps and in which order the new scene comes up. A
 * small loader given to the engine stands in for real content and builds three objects for
 * "level": Manager, and Level with its child Room. LoadSceneNow loads within the call, while
 * LoadScene only asks for a load that happens at the end of the frame, so the tests step a frame
 * before they look.
 */
#include <gmock/gmock.h>

#include "CoreTestSupport.h"

namespace coretest {
namespace {

using engine::Engine;
using engine::GameObject;
using engine::ObjectTree;
using engine::Ref;

// Class-wide state lives in statics; instance fields start again with every scene.
class Counter : public Spy {
    MANSION_COMPONENT(Counter, Spy)

public:
    static inline int wakes = 0;
    // A Ref reads as empty once its object is destroyed. That lets the next scene's Counter take
    // the slot, which a plain pointer to the old one would keep occupied.
    static inline Ref<Counter> instance;
    // The first Counter to wake while the slot is empty takes it. The loader wakes Manager before
    // Level, so Room's Counter finds it filled.
    void Awake() override {
        Spy::Awake();
        ++wakes;
        if (!instance) instance = this;
    }
    int score = 0;
};

class SceneReloadTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Statics outlive each test's objects, so without this the counts would depend on which
        // tests ran before.
        Counter::wakes = 0;
        Counter::instance = nullptr;
        // Builds detached trees, adopts them all and wakes them all, like the content loader.
        Engine::Get().SetSceneLoader([this](const std::string& name, std::string& error) {
            ++loads;
            if (name != "level") {
                error = "no scene named " + name;
                return false;
            }
            // One load makes three objects and two Counters, hence the 3 objects and the steps of
            // 2 in wakes expected below.
            std::vector<ObjectTree> trees(2);
            GameObject* manager = trees[0].Add("Manager", nullptr);
            manager->AddComponent<Counter>();
            GameObject* level = trees[1].Add("Level", nullptr);
            level->AddComponent<Spy>();
            trees[1].Add("Room", level)->AddComponent<Counter>();
            std::vector<GameObject*> roots;
            for (ObjectTree& t : trees)
                roots.push_back(Engine::Get().Adopt(std::move(t), engine::SceneSlot::Active, nullptr, false));
            // A second loop, so that all objects are in the engine before the first Awake runs and
            // can find one another there.
            for (GameObject* r : roots) Engine::Get().Wake(*r);
            return true;
        });
    }
    int loads = 0;
};

TEST_F(SceneReloadTest, StaticsKeepTheirValuesWhileTheOldScenesObjectsGo) {
    std::string error;
    ASSERT_TRUE(Engine::Get().LoadSceneNow("level", error)) << error;
    EXPECT_EQ(Engine::Get().activeSceneName(), "level");
    Frame();
    Ref<Counter> first = Counter::instance;
    ASSERT_TRUE(first);
    first->score = 42;
    Ref<GameObject> oldLevel = Engine::Get().Find("Level");
    EXPECT_EQ(Counter::wakes, 2);

    Engine::Get().LoadScene("level");
    EXPECT_EQ(loads, 1) << "the load waits for the end of the frame";
    Frame();
    EXPECT_EQ(loads, 2);
    EXPECT_FALSE(first) << "the old manager went with its scene";
    EXPECT_FALSE(oldLevel);
    EXPECT_EQ(Counter::wakes, 4) << "the static kept counting";

    GameObject* manager = Engine::Get().Find("Manager");
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(Counter::instance.get(), manager->GetComponent<Counter>())
        << "the old instance read as absent, so the new manager took the slot";
    EXPECT_EQ(manager->GetComponent<Counter>()->score, 0) << "instance fields start again";
    EXPECT_EQ(Engine::Get().Objects().size(), 3u);
    EXPECT_NE(Engine::Get().Find("Level/Room"), nullptr);
}

// The mark is put on the parent alone and has to carry the child along. Five objects remain: the
// three of the new scene and these two.
TEST_F(SceneReloadTest, DontDestroyOnLoadKeepsAnObjectTreeAcrossLoads) {
    std::string error;
    ASSERT_TRUE(Engine::Get().LoadSceneNow("level", error));
    Spy* keeper = Make("Keeper");
    Spy* child = Make("KeeperChild", &keeper->gameObject());
    Engine::Get().DontDestroyOnLoad(&keeper->gameObject());
    Ref<Spy> k = keeper, c = child;
    Frame();
    Engine::Get().LoadScene("level");
    Frames(2);
    EXPECT_TRUE(k);
    EXPECT_TRUE(c);
    EXPECT_EQ(k->gameObject().scene(), engine::SceneSlot::Persistent);
    std::vector<std::string> calls = Take();
    EXPECT_EQ(IndexOf(calls, "Keeper:OnDestroy"), -1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Keeper:Start"), 1);
    EXPECT_EQ(Engine::Get().Objects().size(), 5u);
}

// Taking the calls after the first frame removes the first scene's Awake and Start, so the three
// of each counted below are the second scene's. The next frame ends with the load, and the one
// after it lets the new objects start.
TEST_F(SceneReloadTest, EveryObjectOfTheNewSceneIsWokenBeforeAnyStarts) {
    std::string error;
    ASSERT_TRUE(Engine::Get().LoadSceneNow("level", error));
    Frame();
    Take();
    Engine::Get().LoadScene("level");
    Frame();
    Frame();
    std::vector<std::string> calls = Take();
    // These starting values would satisfy the order check even if nothing had been recorded; the
    // counts of 3 rule that out.
    long lastAwake = -1, firstStart = static_cast<long>(calls.size());
    for (long i = 0; i < static_cast<long>(calls.size()); ++i) {
        if (calls[i].ends_with(":Awake")) lastAwake = i;
        if (calls[i].ends_with(":Start")) firstStart = std::min(firstStart, i);
    }
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](auto& s) { return s.ends_with(":Awake"); }), 3);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](auto& s) { return s.ends_with(":Start"); }), 3);
    EXPECT_LT(lastAwake, firstStart);
    // The old scene is gone before the new one wakes.
    EXPECT_LT(IndexOf(calls, "Manager:OnDestroy"), IndexOf(calls, "Manager:Awake"));
}

// The load runs after LoadScene has returned, so there is no caller left to hand the loader's
// reason to and it has to reach the log.
TEST_F(SceneReloadTest, FailedLoadLogsTheSceneAndTheReason) {
    LogCapture errors;
    Engine::Get().LoadScene("attic");
    Frame();
    EXPECT_TRUE(errors.Contains("attic"));
    EXPECT_TRUE(errors.Contains("no scene named attic"));
}

}  // namespace
}  // namespace coretest
