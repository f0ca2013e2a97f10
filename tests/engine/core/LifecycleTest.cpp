/*
 * Checks the order and number of component callbacks through waking, frames, activation changes,
 * pauses, exceptions and destruction, plus the lists of components kept by type. Spies write
 * "object:Callback" lines to the shared Calls list; Take returns and empties it, so an expectation
 * covers just the steps since the previous Take. When activity changes, Awake, OnEnable and
 * OnDisable run inside the call that causes it, while Start and the updates need a Frame. Tests
 * that expect FixedUpdate step by kFixedFrame, which holds exactly one fixed step.
 */
#include <gmock/gmock.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "CoreTestSupport.h"

namespace coretest {
namespace {

using engine::GameObject;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using LifecycleTest = CoreTest;

// Awake and OnEnable belong to AddComponent, before any frame. Start comes once, in front of the
// first FixedUpdate; a destroyed object still gets its whole last frame and then falls silent.
TEST_F(LifecycleTest, CallbacksRunInContractOrderFromCreationToDestruction) {
    Spy* a = Make("a");
    EXPECT_THAT(Take(), ElementsAre("a:Awake", "a:OnEnable"));

    Frame(kFixedFrame);
    EXPECT_THAT(Take(), ElementsAre("a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"));

    Frame(kFixedFrame);
    EXPECT_THAT(Take(), ElementsAre("a:FixedUpdate", "a:Update", "a:LateUpdate"));

    engine::Destroy(&a->gameObject());
    Frame(kFixedFrame);
    EXPECT_THAT(Take(),
                ElementsAre("a:FixedUpdate", "a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"));
    Frame(kFixedFrame);
    EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(LifecycleTest, ClassExecutionOrderThenCreationOrdersEveryPhase) {
    // Created so that neither creation order nor its reverse gives the expected one. EarlySpy's
    // -10 and LateSpy's 10 settle the outer places, and the two plain spies, equal in order, fall
    // back to creation.
    Make<LateSpy>("late");
    Make<Spy>("plain1");
    Make<EarlySpy>("early");
    Make<Spy>("plain2");
    Take();

    Frame(kFixedFrame);
    std::vector<std::string> calls = Take();
    std::vector<std::string> expected;
    for (const char* phase : {"Start", "FixedUpdate", "Update", "LateUpdate"})
        for (const char* who : {"early", "plain1", "plain2", "late"})
            expected.push_back(std::string(who) + ":" + phase);
    EXPECT_EQ(calls, expected);
}

struct MidFrameCase {
    const char* spawnIn;      // the spawner's callback that creates the new object
    bool updatesInSameFrame;  // whether the newcomer's first Update is in the spawning frame
};

void PrintTo(const MidFrameCase& c, std::ostream* os) {
    *os << "spawned during " << c.spawnIn;
}

class SpawnedMidFrame : public CoreTest, public ::testing::WithParamInterface<MidFrameCase> {};

// A newcomer joins the same frame if it is made before the Update phase: spawned in Start or
// FixedUpdate it gets Start and Update at once, while spawned in Update or LateUpdate it waits for
// the next frame.
TEST_P(SpawnedMidFrame, StartsOnceBeforeItsFirstFixedUpdateOrUpdate) {
    const MidFrameCase& c = GetParam();
    Spy* spawner = Make("spawner");
    bool spawned = false;
    // The hook fires again when its callback runs in the second frame, and the flag keeps it to
    // one newcomer, so that a second "new:Start" could only mean a repeated Start.
    spawner->on[c.spawnIn] = [&spawned](Spy&) {
        if (!spawned) Make("new");
        spawned = true;
    };

    Frame(kFixedFrame);
    std::vector<std::string> first = Take();
    ASSERT_TRUE(spawned);
    EXPECT_EQ(IndexOf(first, "new:Update") >= 0, c.updatesInSameFrame);
    EXPECT_EQ(IndexOf(first, "new:Start") >= 0, c.updatesInSameFrame);

    Frame(kFixedFrame);
    std::vector<std::string> all = first;
    // Both frames are joined because Start has to come once over the two together, and before the
    // first of each update callback.
    for (auto& s : Take()) all.push_back(s);
    long start = IndexOf(all, "new:Start");
    ASSERT_GE(start, 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), "new:Start"), 1);
    EXPECT_LT(IndexOf(all, "new:Awake"), start);
    for (const char* tick : {"new:FixedUpdate", "new:Update", "new:LateUpdate"}) {
        long at = IndexOf(all, tick);
        if (at >= 0) {
            EXPECT_GT(at, start) << tick;
        }
    }
    EXPECT_GE(IndexOf(all, "new:Update"), 0);
}

INSTANTIATE_TEST_SUITE_P(Spawns, SpawnedMidFrame,
                         ::testing::Values(MidFrameCase{"Start", true}, MidFrameCase{"FixedUpdate", true},
                                           MidFrameCase{"Update", false}, MidFrameCase{"LateUpdate", false}),
                         [](const auto& info) { return std::string("During") + info.param.spawnIn; });

// Adding the component under an inactive parent leaves it unwoken, even across a frame. The first
// SetActive(true) then runs Awake and OnEnable before it returns, and Start waits for the next
// frame.
TEST_F(LifecycleTest, ObjectCreatedUnderAnInactiveParentWakesOnItsFirstActivation) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    Spy* child = Make("child", parent);
    Frame();
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_FALSE(child->gameObject().activeInHierarchy());

    parent->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("child:Awake", "child:OnEnable"));
    Frame(kFixedFrame);
    EXPECT_THAT(Take(), ElementsAre("child:Start", "child:FixedUpdate", "child:Update", "child:LateUpdate"));

    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("child:OnDisable", "child:OnEnable")) << "Awake runs once only";
}

// Awake depends on the object being active, OnEnable and Start also on the component being
// enabled. Disabling comes before activation here, so OnEnable is held back from the very start.
TEST_F(LifecycleTest, DisabledComponentIsWokenButNeitherEnabledNorStarted) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    Spy* child = Make("child", parent);
    child->SetEnabled(false);

    parent->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("child:Awake"));
    EXPECT_FALSE(child->isActiveAndEnabled());
    Frames(3);
    EXPECT_THAT(Take(), IsEmpty());

    child->SetEnabled(true);
    EXPECT_THAT(Take(), ElementsAre("child:OnEnable"));
    Frame(kFixedFrame);
    EXPECT_THAT(Take(), ElementsAre("child:Start", "child:FixedUpdate", "child:Update", "child:LateUpdate"));
}

TEST_F(LifecycleTest, SetActiveOnAParentCascadesToTheWholeSubtree) {
    Spy* p = Make("p");
    Spy* c = Make("c", &p->gameObject());
    Spy* g = Make("g", &c->gameObject());
    Frame();
    Take();

    p->gameObject().SetActive(false);
    EXPECT_THAT(Take(), ElementsAre("p:OnDisable", "c:OnDisable", "g:OnDisable"));
    EXPECT_FALSE(g->gameObject().activeInHierarchy());
    EXPECT_TRUE(g->gameObject().activeSelf());
    Frame();
    EXPECT_THAT(Take(), IsEmpty());

    // A child switched off on its own stays off when the parent comes back.
    g->gameObject().SetActive(false);
    p->gameObject().SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("p:OnEnable", "c:OnEnable"));
    Frame(kFixedFrame);
    // No Start appears: both started in the first frame, and coming back gives OnEnable only.
    EXPECT_THAT(Take(), ElementsAre("p:FixedUpdate", "c:FixedUpdate", "p:Update", "c:Update", "p:LateUpdate",
                                    "c:LateUpdate"));

    g->gameObject().SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("g:OnEnable"));
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveObjectDeactivates) {
    GameObject* off = GameObject::Create("off");
    off->SetActive(false);
    Spy* s = Make("s");
    Take();
    // SetParent updates the active state itself, so the callback is there without a frame.
    s->transform().SetParent(&off->transform());
    EXPECT_THAT(Take(), ElementsAre("s:OnDisable"));
    s->transform().SetParent(nullptr);
    EXPECT_THAT(Take(), ElementsAre("s:OnEnable"));
}

// The singleton rule: a duplicate destroys itself in Awake and must do nothing else.
class SelfRemoving : public Spy {
    MANSION_COMPONENT(SelfRemoving, Spy)

public:
    void Awake() override {
        Spy::Awake();
        engine::Destroy(this);
    }
};

struct WakePath {
    const char* name;
    bool viaActivation;
};

class RemovedOnWake : public CoreTest, public ::testing::WithParamInterface<WakePath> {};

// Awake is reached either inside AddComponent or inside the parent's SetActive, and the request
// made there must hold back OnEnable both ways. OnDestroy follows because Awake ran, but without
// OnEnable there is no OnDisable.
TEST_P(RemovedOnWake, GetsNoOnEnableStartOrUpdate) {
    GameObject* parent = GameObject::Create("parent");
    if (GetParam().viaActivation) parent->SetActive(false);
    Make<SelfRemoving>("dup", parent);
    if (GetParam().viaActivation) parent->SetActive(true);
    Frames(2);
    EXPECT_THAT(Take(), ElementsAre("dup:Awake", "dup:OnDestroy"));
}

INSTANTIATE_TEST_SUITE_P(Paths, RemovedOnWake,
                         ::testing::Values(WakePath{"AddedToActiveObject", false},
                                           WakePath{"WokenByActivation", true}),
                         [](const auto& info) { return std::string(info.param.name); });

class PauseSpy : public Spy {
    MANSION_COMPONENT(PauseSpy, Spy)

public:
    void OnApplicationPause(bool paused) override {
        // Writes to Calls directly because Record is private to Spy, so `on` hooks do not run for
        // this callback.
        Calls().push_back(name() + (paused ? ":Pause" : ":Resume"));
    }
};

TEST_F(LifecycleTest, ApplicationPauseReachesLiveComponentsOnly) {
    Make<PauseSpy>("on");
    Make<PauseSpy>("off")->SetEnabled(false);
    Frame();
    Take();
    engine::Engine::Get().SendApplicationPause(true);
    engine::Engine::Get().SendApplicationPause(false);
    EXPECT_THAT(Take(), ElementsAre("on:Pause", "on:Resume"));
}

// The frame visits a component only for the callbacks its class overrides; these shapes of
// overriding must all still be seen.
class PrivateLate : public engine::Component {
    MANSION_COMPONENT(PrivateLate, engine::Component)
    void LateUpdate() override { Calls().push_back(name() + ":LateUpdate"); }
};

// Declares no LateUpdate, so the engine has to find the override in the base class.
class InheritsLate : public PrivateLate {
    MANSION_COMPONENT(InheritsLate, PrivateLate)

public:
    void FixedUpdate() override { Calls().push_back(name() + ":FixedUpdate"); }
};

class OverloadedUpdate : public engine::Component {
    MANSION_COMPONENT(OverloadedUpdate, engine::Component)

public:
    void Update() override { Calls().push_back(name() + ":Update"); }
    // Makes the name Update ambiguous when its address is taken without a type, which a check for
    // overrides has to cope with.
    void Update(int) {}
};

TEST_F(LifecycleTest, CallbacksOverriddenPrivatelyInABaseOrBesideAnOverloadStillRun) {
    engine::GameObject::Create("private")->AddComponent<PrivateLate>();
    engine::GameObject::Create("inherited")->AddComponent<InheritsLate>();
    engine::GameObject::Create("overloaded")->AddComponent<OverloadedUpdate>();
    Frame(kFixedFrame);
    // Phases come first and creation order second, so "private", made first, leads "inherited" in
    // LateUpdate though it has no earlier call.
    EXPECT_THAT(Take(), ElementsAre("inherited:FixedUpdate", "overloaded:Update", "private:LateUpdate",
                                    "inherited:LateUpdate"));
    EXPECT_FALSE(PrivateLate::StaticType().Overrides(engine::FrameCallback::Update));
    EXPECT_TRUE(InheritsLate::StaticType().Overrides(engine::FrameCallback::LateUpdate));
}

struct Thrower {
    const char* name;    // the callback that throws
    std::size_t throws;  // in the two frames of the test
};

class ThrowingCallback : public CoreTest, public ::testing::WithParamInterface<Thrower> {};

// The expected count follows from the two frames: an update callback throws in each, giving 2,
// while the others run once over the object's life, giving 1.
TEST_P(ThrowingCallback, IsLoggedAsAnExceptionAndEveryoneElseCarriesOn) {
    const std::string callback = GetParam().name;
    LogCapture exceptions(engine::LogType::Exception);
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    Spy* bad = Make("bad", parent);
    // Made after bad, so in each phase its turn comes after the throw; an exception that cut a
    // phase short would lose good's call.
    Make("good", parent);
    bad->on[callback] = [](Spy&) { throw std::runtime_error("boom"); };

    parent->SetActive(true);
    Frame(kFixedFrame);
    engine::Destroy(parent);
    Frame(kFixedFrame);

    std::vector<std::string> calls = Take();
    for (const char* c :
         {"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate", "OnDisable", "OnDestroy"})
        EXPECT_GE(IndexOf(calls, std::string("good:") + c), 0) << c;
    // Stops the test on a mismatch; each row expects at least one line, so lines[0] below exists.
    ASSERT_EQ(exceptions.lines.size(), GetParam().throws);
    EXPECT_TRUE(exceptions.Contains("Spy." + callback + " failed: boom")) << exceptions.lines[0];
    EXPECT_TRUE(engine::Engine::Get().Objects().empty());
}

INSTANTIATE_TEST_SUITE_P(Callbacks, ThrowingCallback,
                         ::testing::Values(Thrower{"Awake", 1}, Thrower{"OnEnable", 1}, Thrower{"Start", 1},
                                           Thrower{"FixedUpdate", 2}, Thrower{"Update", 2},
                                           Thrower{"LateUpdate", 2}, Thrower{"OnDisable", 1},
                                           Thrower{"OnDestroy", 1}),
                         [](const auto& info) { return std::string("In") + info.param.name; });

}  // namespace
// A kept list of components of a type must match a fresh search after every change of the scene.
TEST_F(LifecycleTest, KeptObjectsOfTypeMatchAFreshSearchAfterEveryChange) {
    Spy* first = Make("first");
    engine::GameObject* holder = engine::GameObject::Create("holder");
    Spy* nested = Make<EarlySpy>("nested", holder);
    engine::GameObject* bare = engine::GameObject::Create("bare");
    engine::ObjectsOfType<Spy> kept;
    // Set by one change and used by a later one, so the order of the rows matters.
    Spy* added = nullptr;
    engine::GameObject* copy = nullptr;
    struct Change {
        const char* name;
        std::function<void()> apply;
    } changes[] = {
        {"a new object", [&] { Make<LateSpy>("late"); }},
        {"a component added", [&] { added = bare->AddComponent<Spy>(); }},
        {"a parent deactivated", [&] { holder->SetActive(false); }},
        {"the parent active again", [&] { holder->SetActive(true); }},
        {"moved under an inactive parent",
         [&] {
             holder->SetActive(false);
             first->transform().SetParent(&holder->transform());
         }},
        {"a copy made", [&] { copy = engine::Instantiate(nested->gameObject()); }},
        {"a component destroyed",
         [&] {
             engine::Destroy(added);
             Frame();
         }},
        {"an object destroyed at the end of the frame",
         [&] {
             engine::Destroy(copy);
             Frame();
         }},
        {"everything reset", [&] { engine::Engine::Get().Reset(); }},
    };
    // The number of spies found is 2 at the start, then 3, 4, 3, 4, 2, 3, 2, 1, 0. Inactive ones
    // are not found, so moving first under the inactive holder takes out both it and nested,
    // leaving late and added.
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        // Copied before the change and only compared afterwards, as some of its pointers may by
        // then belong to destroyed components.
        std::vector<Spy*> before = kept.Get();
        c.apply();
        std::vector<Spy*> fresh = engine::Engine::Get().FindObjectsOfType<Spy>();
        EXPECT_EQ(kept.Get(), fresh);
        EXPECT_NE(before, fresh);  // each change is one the list must see
    }
}

// Cash items come and go all the time; a kept list of another class must not be searched again
// for that, while a change among its own class's objects must reach it.
TEST_F(LifecycleTest, KeptObjectsOfTypeIgnoreChangesToObjectsOfOtherClasses) {
    Make("spy");
    engine::Engine& e = engine::Engine::Get();
    std::uint64_t kept = e.TypeVersion(Spy::StaticType());
    engine::GameObject* other = engine::GameObject::Create("other");
    other->AddComponent<PrivateLate>();
    other->SetActive(false);
    other->SetActive(true);
    engine::Destroy(other);
    Frame();
    // other went through creation, both activity changes and destruction, but PrivateLate does not
    // derive from Spy, so the version stands.
    EXPECT_EQ(e.TypeVersion(Spy::StaticType()), kept);

    // LateSpy derives from Spy, so its arrival counts as a change for Spy as well.
    Make<LateSpy>("derived");
    EXPECT_NE(e.TypeVersion(Spy::StaticType()), kept);
}

}  // namespace coretest
