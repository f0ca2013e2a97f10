/*
 * Pins down when coroutines resume and what ends them. Small routines record a time, a frame
 * number or a word whenever they get control; the tests start them on a Spy component, step the
 * engine frame by frame and compare the records. A routine runs at once up to its first real wait,
 * inside StartCoroutine, so the counts below include that first step. Default frames are a
 * sixtieth of a second long, which is how the waits turn into frame counts.
 */
#include <gmock/gmock.h>

#include "CoreTestSupport.h"
#include "engine/core/Routine.h"
#include "engine/core/Scheduler.h"

namespace coretest {
namespace {

using ::testing::ElementsAre;
using engine::GameObject;
using engine::Ref;
using engine::Routine;
using engine::RoutineHandle;
using engine::Time;

// Game time and frame number at one moment, kept together so that tests can check a wait in
// seconds and in frames.
struct Mark {
    double time;
    std::uint64_t frame;
};

Mark Now() { return {Time::time(), Time::frameCount()}; }

Routine WaitGame(float seconds, std::vector<Mark>* marks) {
    co_await engine::WaitSeconds{seconds};
    marks->push_back(Now());
}

Routine WaitReal(float seconds, std::vector<Mark>* marks) {
    co_await engine::WaitRealtime{seconds};
    marks->push_back(Now());
}

// The strings are taken by value because the routine outlives the call that starts it: after the
// wait it reads its own copy, not a caller's temporary.
Routine Say(std::string before, engine::NextFrame wait, std::string after) {
    Calls().push_back(before);
    co_await wait;
    Calls().push_back(after);
}

Routine SayAtEnd(std::string after) {
    co_await engine::EndOfFrame();
    Calls().push_back(after);
}

// Counts before it waits, so the count is 1 as soon as the routine starts and n + 1 after n more
// frames. It never ends by itself; something else has to stop it.
Routine CountFrames(int* count) {
    for (;;) {
        ++*count;
        co_await engine::NextFrame();
    }
}

// The condition reads through the pointer at each check, so the flag must stay alive, and may
// change, while the routine waits.
Routine WaitFlag(const bool* flag, int* resumed) {
    co_await engine::WaitUntil([flag] { return *flag; });
    ++*resumed;
}

Routine AwaitOther(RoutineHandle other, std::vector<Mark>* marks) {
    co_await other;
    marks->push_back(Now());
}

using RoutineTest = CoreTest;

class WaitLength : public CoreTest, public ::testing::WithParamInterface<float> {};

// For 0.25 s that is 15 frames: after 14 nothing may have been recorded, and the 15th must resume
// the routine. A timer that compared too strictly, or lost a little to rounding, would come one
// frame late.
TEST_P(WaitLength, WaitSecondsResumesOnTheFrameItsTimeIsReachedNotOneLater) {
    float seconds = GetParam();
    Spy* host = Make("host");
    Frame();
    std::vector<Mark> marks;
    Mark start = Now();
    host->StartCoroutine(WaitGame(seconds, &marks));
    // Rounded, not truncated, so that a float product just below a whole number doesn't cost a
    // frame.
    auto frames = static_cast<std::uint64_t>(std::lround(seconds * 60));
    Frames(static_cast<int>(frames) - 1);
    EXPECT_TRUE(marks.empty());
    Frame();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].frame - start.frame, frames);
    EXPECT_NEAR(marks[0].time - start.time, seconds, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Seconds, WaitLength, ::testing::Values(0.1f, 0.25f, 0.5f, 1.0f, 2.0f));

// With the scale at zero, game time stands at 0.0 through 230 frames while real time goes on, so
// only the realtime wait ends, on the 30th. Back at scale 1, the game wait still needs its full
// half second, another 30 frames.
TEST_F(RoutineTest, WaitRealtimeResumesWhileTimeScaleIsZeroAndWaitSecondsDoesNot) {
    Spy* host = Make("host");
    std::vector<Mark> game, real;
    host->StartCoroutine(WaitGame(0.5f, &game));
    host->StartCoroutine(WaitReal(0.5f, &real));
    Time::SetTimeScale(0);
    Frames(29);
    EXPECT_TRUE(real.empty());
    Frame();
    EXPECT_EQ(real.size(), 1u);
    Frames(200);
    EXPECT_TRUE(game.empty());
    EXPECT_EQ(Time::time(), 0.0);
    Time::SetTimeScale(1);
    Frames(30);
    EXPECT_EQ(game.size(), 1u);
}

// "before" follows host:Update because the routine's first part runs inside StartCoroutine, called
// from that Update. "after" shows the resume point of the next frame: past Update, ahead of
// LateUpdate.
TEST_F(RoutineTest, NextFrameResumesInTheNextFramesRoutinePhase) {
    Spy* host = Make("host");
    Frame();
    // Drops the calls recorded while the host was waking and starting, so the lists below hold one
    // frame each.
    Take();
    // The hook removes itself, or the second frame would start another routine and record "before"
    // again.
    host->on["Update"] = [](Spy& self) {
        self.StartCoroutine(Say("before", {}, "after"));
        self.on.erase("Update");
    };
    Frame(kFixedFrame);
    EXPECT_THAT(Take(), ElementsAre("host:FixedUpdate", "host:Update", "before", "host:LateUpdate"));
    Frame(kFixedFrame);
    EXPECT_THAT(Take(), ElementsAre("host:FixedUpdate", "host:Update", "after", "host:LateUpdate"));
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdateAndRenderingOfTheSameFrame) {
    Spy* host = Make("host");
    // The two systems record a mark on either side of the resume point: the routine has to come
    // after rendering but before the FrameEnd phase.
    engine::Engine::Get().AddSystem(engine::Phase::Render, "render", [] { Calls().push_back("render"); });
    engine::Engine::Get().AddSystem(engine::Phase::FrameEnd, "frame end", [] { Calls().push_back("frame end"); });
    Frame();
    Take();
    host->on["Update"] = [](Spy& self) {
        self.StartCoroutine(SayAtEnd("end of frame"));
        self.on.erase("Update");
    };
    Frame(kFixedFrame);
    EXPECT_THAT(Take(), ElementsAre("host:FixedUpdate", "host:Update", "host:LateUpdate", "render", "end of frame",
                                    "frame end"));
}

TEST_F(RoutineTest, WaitUntilResumesOnceInTheFirstFrameItsConditionHolds) {
    Spy* host = Make("host");
    bool flag = false;
    int resumed = 0;
    host->StartCoroutine(WaitFlag(&flag, &resumed));
    Frames(5);
    EXPECT_EQ(resumed, 0);
    flag = true;
    Frame();
    EXPECT_EQ(resumed, 1);
    Frames(3);
    EXPECT_EQ(resumed, 1);

    // Already true: no wait at all.
    host->StartCoroutine(WaitFlag(&flag, &resumed));
    EXPECT_EQ(resumed, 2);
}

// 0.2 s is 12 frames. On the 12th the inner routine ends and the one awaiting it must go on in
// that same frame, not in the next.
TEST_F(RoutineTest, AwaitingAnotherRoutineResumesInTheFrameItEnds) {
    Spy* host = Make("host");
    std::vector<Mark> inner, outer;
    RoutineHandle h = host->StartCoroutine(WaitGame(0.2f, &inner));
    host->StartCoroutine(AwaitOther(h, &outer));
    EXPECT_TRUE(h.IsRunning());
    Frames(11);
    EXPECT_TRUE(outer.empty());
    Frame();
    ASSERT_EQ(inner.size(), 1u);
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0].frame, inner[0].frame);
    EXPECT_FALSE(h.IsRunning());

    // Awaiting a finished routine goes straight on.
    host->StartCoroutine(AwaitOther(h, &outer));
    EXPECT_EQ(outer.size(), 2u);
}

// One way of changing a routine's owner and whether the routine survives it; the name becomes part
// of the test's name.
struct StopCase {
    const char* name;
    std::function<void(Spy& owner)> act;
    bool keepsRunning;
};

class RoutineOwnerChange : public CoreTest, public ::testing::WithParamInterface<StopCase> {};

// Three frames after the start the count is 1 + 3 = 4, and a surviving routine reaches 7 after
// three more. A stopped one may reach 5, which leaves room for a change that takes effect only
// during the next frame.
TEST_P(RoutineOwnerChange, DecidesWhetherTheRoutineGoesOn) {
    GameObject* parent = GameObject::Create("parent");
    Spy* owner = Make("owner", parent);
    int count = 0;
    owner->StartCoroutine(CountFrames(&count));
    Frames(3);
    EXPECT_EQ(count, 4);
    GetParam().act(*owner);
    Frames(3);
    if (GetParam().keepsRunning) {
        EXPECT_EQ(count, 7);
    } else {
        EXPECT_LE(count, 5);
    }
    // The scheduler's own count tells a routine that was dropped from one that is merely no longer
    // resumed.
    EXPECT_EQ(engine::Scheduler::Get().RoutineCount(), GetParam().keepsRunning ? 1u : 0u);
}

// Deactivating an object ends its routines, disabling the component doesn't. The names must be
// unique and hold only characters googletest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(
    Changes, RoutineOwnerChange,
    ::testing::Values(
        StopCase{"DestroyingTheObjectStopsIt", [](Spy& o) { engine::Destroy(&o.gameObject()); }, false},
        StopCase{"DestroyingTheComponentStopsIt", [](Spy& o) { engine::Destroy(&o); }, false},
        StopCase{"DestroyingTheParentStopsIt",
                 [](Spy& o) { engine::Destroy(&o.transform().parent()->gameObject()); }, false},
        StopCase{"DeactivatingTheObjectStopsIt", [](Spy& o) { o.gameObject().SetActive(false); }, false},
        StopCase{"DeactivatingTheParentStopsIt",
                 [](Spy& o) { o.transform().parent()->gameObject().SetActive(false); }, false},
        StopCase{"DisablingTheComponentLeavesIt", [](Spy& o) { o.SetEnabled(false); }, true},
        StopCase{"StopAllCoroutinesStopsIt", [](Spy& o) { o.StopAllCoroutines(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The waiter goes away in two ways, by StopCoroutine and by deactivation, while the awaited
// routine runs on under another host. When that one ends after 6 frames, it must resume neither
// waiter, so outer stays empty.
TEST_F(RoutineTest, RoutineAwaitedByAStoppedRoutineEndsSafely) {
    Spy* waiterHost = Make("waiterHost");
    Spy* workerHost = Make("workerHost");
    std::vector<Mark> inner, outer;
    RoutineHandle work = workerHost->StartCoroutine(WaitGame(0.1f, &inner));
    RoutineHandle wait = waiterHost->StartCoroutine(AwaitOther(work, &outer));
    waiterHost->StopCoroutine(wait);
    RoutineHandle wait2 = waiterHost->StartCoroutine(AwaitOther(work, &outer));
    waiterHost->gameObject().SetActive(false);
    EXPECT_FALSE(wait.IsRunning());
    EXPECT_FALSE(wait2.IsRunning());
    Frames(10);
    EXPECT_EQ(inner.size(), 1u);
    EXPECT_TRUE(outer.empty());
}

// The stopped routine keeps the 1 from its start; the other gets to 1 + 3 = 4.
TEST_F(RoutineTest, StopCoroutineStopsOnlyThatRoutine) {
    Spy* host = Make("host");
    int a = 0, b = 0;
    RoutineHandle ha = host->StartCoroutine(CountFrames(&a));
    host->StartCoroutine(CountFrames(&b));
    host->StopCoroutine(ha);
    Frames(3);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 4);
}

class WakeStarter : public Spy {
    MANSION_COMPONENT(WakeStarter, Spy)

public:
    void Awake() override {
        Spy::Awake();
        StartCoroutine(CountFrames(&count));
    }
    int count = 0;
};

// One count comes from the start inside Awake and two from the frames.
TEST_F(RoutineTest, RoutineCanBeStartedOnWake) {
    LogCapture errors;
    WakeStarter* w = Make<WakeStarter>("w");
    Frames(2);
    EXPECT_EQ(w->count, 3);
    EXPECT_TRUE(errors.lines.empty());
}

// Not even the part before the first wait runs, so the count stays 0. The caller still gets a
// handle, one that reads as not running, and the error names the object.
TEST_F(RoutineTest, StartingOnAnInactiveObjectLogsAnErrorAndRunsNothing) {
    LogCapture errors;
    Spy* s = Make("sleeper");
    s->gameObject().SetActive(false);
    int count = 0;
    RoutineHandle h = s->StartCoroutine(CountFrames(&count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(errors.Contains("sleeper"));
}

}  // namespace
}  // namespace coretest
