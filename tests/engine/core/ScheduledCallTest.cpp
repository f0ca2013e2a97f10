/*
 * Checks methods scheduled by name: when they run, how often, and what cancels them. Caller
 * registers its methods under strings and records each call, and the tests schedule those strings,
 * step frames of a sixtieth of a second and compare times or order. Scheduled calls share one
 * order with waiting routines, by due time first and then by the order of scheduling. Unlike
 * routines, they survive the deactivation of their object.
 */
#include <gmock/gmock.h>

#include <stdexcept>

#include "CoreTestSupport.h"
#include "engine/core/Routine.h"
#include "engine/core/Scheduler.h"

namespace coretest {
namespace {

using ::testing::ElementsAre;
using engine::GameObject;
using engine::Ref;
using engine::Time;

// Records the game time of each scheduled call; stopAfter > 0 cancels from inside the call.
class Caller : public engine::Component {
    MANSION_COMPONENT(Caller, engine::Component)

public:
    // Invoke finds a method by the string registered here, so a method left out can't be scheduled
    // even though it exists.
    static void Describe(engine::ComponentType& t) {
        t.Method("Ping", &Caller::Ping);
        t.Method("Pong", &Caller::Pong);
        t.Method("Throw", &Caller::Throw);
    }
    void Ping() {
        pings.push_back(Time::time());
        Calls().push_back("Ping");
        // Cancels during the call with this number, while the repeat that made the call is still
        // being carried out. IsInvoking must already say no at that point, not just after the call
        // returns.
        if (static_cast<int>(pings.size()) == stopAfter) {
            if (cancelAll) CancelInvoke();
            else CancelInvoke("Ping");
            stillInvokingAfterCancel = IsInvoking("Ping");
        }
    }
    void Pong() { Calls().push_back("Pong"); }
    void Throw() {
        Calls().push_back("Throw");
        throw std::runtime_error("bad call");
    }

    std::vector<double> pings;
    int stopAfter = 0;
    bool cancelAll = false;
    // Starts as true, so a test in which the cancel never happened fails instead of passing by
    // default.
    bool stillInvokingAfterCancel = true;
};

// Registers nothing itself, so a lookup on it succeeds only by going on to the base class.
class DerivedCaller : public Caller {
    MANSION_COMPONENT(DerivedCaller, Caller)
};

using ScheduledCallTest = CoreTest;

// Half a second is 30 frames: nothing after 29, one call on the 30th, and none in the second that
// follows.
TEST_F(ScheduledCallTest, InvokeRunsOnceWhenItsDelayHasPassed) {
    Caller* c = GameObject::Create("c")->AddComponent<Caller>();
    Frame();
    double start = Time::time();
    c->Invoke("Ping", 0.5f);
    EXPECT_TRUE(c->IsInvoking("Ping"));
    Frames(29);
    EXPECT_TRUE(c->pings.empty());
    Frame();
    ASSERT_EQ(c->pings.size(), 1u);
    EXPECT_NEAR(c->pings[0] - start, 0.5, 1e-6);
    EXPECT_FALSE(c->IsInvoking());
    Frames(60);
    EXPECT_EQ(c->pings.size(), 1u);
}

// The 60 frames cover one second. Calls fall due at 0.1, 0.35, 0.6 and 0.85; the next, at 1.1,
// lies beyond the end.
TEST_F(ScheduledCallTest, InvokeRepeatingRunsAfterTheDelayThenEveryInterval) {
    Caller* c = GameObject::Create("c")->AddComponent<Caller>();
    c->InvokeRepeating("Ping", 0.1f, 0.25f);
    Frames(60);
    ASSERT_EQ(c->pings.size(), 4u);
    const double expected[] = {0.1, 0.35, 0.6, 0.85};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(c->pings[i], expected[i], 1e-6) << i;
    EXPECT_TRUE(c->IsInvoking("Ping"));
}

TEST_F(ScheduledCallTest, InvokeFindsMethodsRegisteredByABaseClass) {
    DerivedCaller* c = GameObject::Create("c")->AddComponent<DerivedCaller>();
    c->Invoke("Pong", 0);
    Frame();
    EXPECT_THAT(Take(), ElementsAre("Pong"));
}

class CancelInside : public CoreTest, public ::testing::WithParamInterface<bool> {};

// Left alone, the repeat would go on through all 120 frames, two seconds at 0.1 s apart, so a
// count of 3 shows that the cancel held.
TEST_P(CancelInside, CancelInvokeFromInsideTheCallStopsTheRepeat) {
    Caller* c = GameObject::Create("c")->AddComponent<Caller>();
    c->stopAfter = 3;
    c->cancelAll = GetParam();
    c->InvokeRepeating("Ping", 0, 0.1f);
    Frames(120);
    EXPECT_EQ(c->pings.size(), 3u);
    EXPECT_FALSE(c->stillInvokingAfterCancel);
    EXPECT_FALSE(c->IsInvoking());
}

INSTANTIATE_TEST_SUITE_P(ByNameOrAll, CancelInside, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CancelAll" : "CancelByName"; });

TEST_F(ScheduledCallTest, CancelInvokeByNameLeavesOtherNames) {
    Caller* c = GameObject::Create("c")->AddComponent<Caller>();
    c->Invoke("Ping", 0.1f);
    c->Invoke("Pong", 0.1f);
    c->CancelInvoke("Ping");
    EXPECT_FALSE(c->IsInvoking("Ping"));
    EXPECT_TRUE(c->IsInvoking("Pong"));
    EXPECT_TRUE(c->IsInvoking());
    Frames(10);
    EXPECT_THAT(Take(), ElementsAre("Pong"));
}

// The error comes when the call is scheduled, not when it would be due, and nothing is left
// pending. CallMethod reports the same unknown name by returning false.
TEST_F(ScheduledCallTest, UnknownNameLogsAnErrorAndSchedulesNothing) {
    LogCapture errors;
    Caller* c = GameObject::Create("c")->AddComponent<Caller>();
    c->Invoke("NoSuchThing", 0.1f);
    c->InvokeRepeating("AlsoMissing", 0.1f, 0.1f);
    EXPECT_TRUE(errors.Contains("NoSuchThing"));
    EXPECT_TRUE(errors.Contains("AlsoMissing"));
    EXPECT_FALSE(c->IsInvoking());
    Frames(20);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(c->CallMethod("NoSuchThing"));
}

// A change to the owner and the number of calls expected after it; 0 also means that the scheduler
// must hold no entry any more.
struct OwnerChange {
    const char* name;
    std::function<void(Caller&)> act;
    std::size_t pings;
};

class InvokeOwnerChange : public CoreTest, public ::testing::WithParamInterface<OwnerChange> {};

TEST_P(InvokeOwnerChange, DecidesWhetherScheduledCallsRun) {
    Caller* c = GameObject::Create("c")->AddComponent<Caller>();
    // Destroying the owner would leave the plain pointer dangling; the Ref reads as empty then,
    // and the check below counts that as 0 calls.
    Ref<Caller> ref = c;
    c->InvokeRepeating("Ping", 0.1f, 0.1f);
    GetParam().act(*c);
    // Calls due at 0.1, 0.2, 0.3, 0.4 and 0.5 give the 5 expected when the repeat is kept.
    Frames(30);  // 0.5 s
    EXPECT_EQ(ref ? ref->pings.size() : 0u, GetParam().pings);
    EXPECT_EQ(engine::Scheduler::Get().InvokeCount(), GetParam().pings > 0 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, InvokeOwnerChange,
    ::testing::Values(OwnerChange{"DestroyCancelsThem", [](Caller& c) { engine::Destroy(&c.gameObject()); }, 0},
                      OwnerChange{"DeactivationKeepsThem", [](Caller& c) { c.gameObject().SetActive(false); }, 5},
                      OwnerChange{"DisablingKeepsThem", [](Caller& c) { c.SetEnabled(false); }, 5}),
    [](const auto& info) { return std::string(info.param.name); });

engine::Routine SayAfter(float seconds, std::string what) {
    co_await engine::WaitSeconds{seconds};
    Calls().push_back(what);
}

TEST_F(ScheduledCallTest, CallsAndRoutinesDueTogetherRunInTheOrderTheyWereScheduled) {
    Caller* c = GameObject::Create("c")->AddComponent<Caller>();
    c->StartCoroutine(SayAfter(0.5f, "routine 1"));
    c->Invoke("Pong", 0.5f);
    c->StartCoroutine(SayAfter(0.5f, "routine 2"));
    c->Invoke("Ping", 0.4f);
    Frames(30);
    EXPECT_THAT(Take(), ElementsAre("Ping", "routine 1", "Pong", "routine 2"));
}

// With no interval the next call is due at once, yet it has to wait for the next frame; otherwise
// the first frame would never finish.
TEST_F(ScheduledCallTest, RepeatingCallWithZeroIntervalRunsOncePerFrame) {
    Caller* c = GameObject::Create("c")->AddComponent<Caller>();
    c->InvokeRepeating("Pong", 0, 0);
    Frames(3);
    EXPECT_THAT(Take(), ElementsAre("Pong", "Pong", "Pong"));
}

// Twelve frames are 0.2 s, with throws due at 0, 0.1 and 0.2. The third fits only if each due time
// is counted from the last due time, not from the frame that ran the call. Pong, due along with
// the first throw, shows that an exception doesn't hold up the calls behind it.
TEST_F(ScheduledCallTest, ThrowingCallIsLoggedAsAnExceptionAndKeepsRepeating) {
    LogCapture exceptions(engine::LogType::Exception);
    Caller* c = GameObject::Create("c")->AddComponent<Caller>();
    c->InvokeRepeating("Throw", 0, 0.1f);
    c->Invoke("Pong", 0);
    Frames(12);
    EXPECT_THAT(Take(), ElementsAre("Throw", "Pong", "Throw", "Throw"));
    EXPECT_EQ(exceptions.lines.size(), 3u);
    EXPECT_TRUE(exceptions.Contains("Caller.Throw failed: bad call"));
}

}  // namespace
}  // namespace coretest
