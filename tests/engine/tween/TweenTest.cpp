/*
 * Drives the tween system through a real engine, one simulated frame at a time, and checks what it
 * writes to transforms, sprite colours and plain floats. Each test but the ease table creates
 * objects, starts tweens or sequences on them, steps a counted number of frames and compares the
 * result with a hand-worked value. Durations are chosen to fall on whole frames of 1/60 s, so the
 * frame counts and the durations have to be changed together. The small components supply targets
 * to fade and routines that wait on tweens. The engine is a shared singleton, reset around each
 * test, so object pointers must not be used past a reset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FrameStepping.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"

namespace engine {
namespace {

// At this step 0.1 s is 6 frames, 0.25 s is 15 and 1.05 s is 63, which is how the frame counts in
// the tests below are found.
constexpr double kFrame = 1.0 / 60;

// Stand-ins for the two shapes a sprite component can have.
class ColorFieldSprite : public Component {
    MANSION_COMPONENT(ColorFieldSprite, Component)
public:
    Color color{1, 1, 1, 1};
};

// Exposes its colour through a getter and a setter, so each write by a fade passes through
// SetColor and can be counted.
class ColorAccessorSprite : public Component {
    MANSION_COMPONENT(ColorAccessorSprite, Component)
public:
    Color color() const { return color_; }
    void SetColor(Color c) {
        color_ = c;
        if (writes != nullptr) ++*writes;
    }
    // May stay null, in which case nothing is counted. The int it points to must outlive the
    // component.
    int* writes = nullptr;  // outside the component, so a test can read it after the destroy

private:
    Color color_{1, 1, 1, 1};
};

class PopIn : public Component {
    MANSION_COMPONENT(PopIn, Component)
public:
    // The pop-in of enabled objects: from zero to 1.1 x the scale, then back to it.
    Routine DoScale(Transform& t) {
        // The scale has to be read before it is zeroed, because both tween targets are worked out
        // from it. Read afterwards, the object would grow from zero to zero.
        Vec3 s = t.localScale();
        t.SetLocalScale(Vec3::Zero());
        Sequence seq = Tweens::NewSequence();
        seq.Append(Tweens::Scale(t, s * 1.1f, 0.25f));
        seq.Append(Tweens::Scale(t, s, 0.1f));
        co_await seq.WaitForCompletion();
        // Reached only once the wait ends, so a value of 0 means that the routine is still
        // suspended.
        finishedFrame = Time::frameCount();
    }
    std::uint64_t finishedFrame = 0;
};

class TweenTest : public ::testing::Test, public test_support::Stepping {
protected:
    // Tests compare absolute frame counts and expect no active tweens at the end, and one sets the
    // time scale to 0 without putting it back. They lean on this reset to start from a fresh
    // engine.
    void SetUp() override { Engine::Get().Reset(); }
    void TearDown() override { Engine::Get().Reset(); }
    static void ExpectVec(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }
};

TEST_F(TweenTest, PopInReachesOnePointOneTimesTheScaleAtAQuarterSecondAndSettlesAtATenthMore) {
    GameObject* host = GameObject::Create("Manager");
    auto* pop = host->AddComponent<PopIn>();
    GameObject* item = GameObject::Create("Item");
    const Vec3 s{2, 1, 3};
    item->transform().SetLocalScale(s);

    pop->StartCoroutine(pop->DoScale(item->transform()));
    ExpectVec(item->transform().localScale(), Vec3::Zero());

    // Starts at the zero scale that the routine has just set. Each frame then raises the bar for
    // the next, so a single dip fails on the frame where it happens.
    float largest = 0;
    for (int frame = 1; frame <= 15; ++frame) {
        Frames(1);
        float x = item->transform().localScale().x;
        EXPECT_GE(x, largest) << "grows without dipping, frame " << frame;
        largest = x;
    }
    ExpectVec(item->transform().localScale(), s * 1.1f, 1e-5f);  // 15 frames = 0.25 s

    // Three frames are 0.05 s, halfway through the 0.1 s shrink, so x must lie strictly between 2
    // and 2.2.
    Frames(3);
    float x = item->transform().localScale().x;
    EXPECT_LT(x, s.x * 1.1f);
    EXPECT_GT(x, s.x);
    Frames(3);  // 21 frames = 0.35 s
    ExpectVec(item->transform().localScale(), s, 1e-5f);
    // The scale has settled on frame 21, but that frame's routine phase had already passed when
    // the tween pass completed the sequence. The routine therefore resumes on frame 22.
    EXPECT_EQ(pop->finishedFrame, 0u) << "the routine resumes in the routine phase after completion";
    Frames(1);
    EXPECT_EQ(pop->finishedFrame, 22u);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, EasedMoveFollowsItsCurveOnTheGameClockAfterItsDelay) {
    GameObject* o = GameObject::Create("Mover");
    // The delay is added before the duration: 15 frames of waiting and 30 of moving, 45 in total.
    // No ease is set, so the midpoint is compared with kDefaultEase.
    Tween t = Tweens::Move(o->transform(), {6, 0, 0}, 0.5f).SetDelay(0.25f);
    Frames(15);
    EXPECT_NEAR(o->transform().position().x, 0, 1e-5f) << "still in its delay";
    Frames(15);  // half of the move
    EXPECT_NEAR(o->transform().position().x, 6 * Evaluate(kDefaultEase, 0.5f), 1e-3f);
    EXPECT_TRUE(t.IsPlaying());
    Frames(15);
    EXPECT_FLOAT_EQ(o->transform().position().x, 6);
    EXPECT_FALSE(t.IsActive()) << "auto-killed on completion";
}

TEST_F(TweenTest, LocalMoveAndWorldMoveAnswerToTheirOwnSpace) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetPosition({10, 0, 0});
    GameObject* a = GameObject::Create("A", &parent->transform());
    GameObject* b = GameObject::Create("B", &parent->transform());
    // Both tweens get the same end value under a parent at x = 10. The local move ends at world 10
    // + 1 = 11, while the world move ends at world 1, which is -9 in the parent's space.
    Tweens::MoveLocal(a->transform(), {1, 0, 0}, 0.1f);
    Tweens::Move(b->transform(), {1, 0, 0}, 0.1f);
    Frames(6);
    ExpectVec(a->transform().position(), {11, 0, 0});
    ExpectVec(b->transform().position(), {1, 0, 0});
}

TEST_F(TweenTest, GameClockTweensStopWithTimeScaleZeroButUnscaledOnesGoOn) {
    GameObject* a = GameObject::Create("Game");
    GameObject* b = GameObject::Create("Real");
    Tweens::Scale(a->transform(), 2, 0.5f);
    // SetUpdate(true) puts this tween on the unscaled clock. After 30 frames it has run its full
    // 0.5 s, while the other has not left its starting scale of 1.
    Tweens::Scale(b->transform(), 2, 0.5f).SetUpdate(true);
    Time::SetTimeScale(0);
    Frames(30);
    EXPECT_FLOAT_EQ(a->transform().localScale().x, 1);
    EXPECT_FLOAT_EQ(b->transform().localScale().x, 2);
}

TEST_F(TweenTest, RotateByAddsAnyAngleAboutTheObjectsOwnAxis) {
    GameObject* o = GameObject::Create("Spinner");
    o->transform().SetLocalRotation(Quat::Euler(0, 90, 0));
    // The turn is added to the starting 90 degrees: 90 + 180 / 2 = 180 after half a second and 90
    // + 180 = 270 at the end. Linear easing makes the halfway angle exact.
    Tweens::RotateBy(o->transform(), {0, 180, 0}, 1).SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(Angle(o->transform().localRotation(), Quat::Euler(0, 180, 0)), 0, 0.1f);
    Frames(30);
    EXPECT_NEAR(Angle(o->transform().localRotation(), Quat::Euler(0, 270, 0)), 0, 0.1f);

    GameObject* twice = GameObject::Create("Twice");
    Tweens::RotateBy(twice->transform(), {0, 720, 0}, 1).SetEase(Ease::Linear);
    Frames(15);  // a quarter of two full turns: half a turn, which a shortest-path slerp would never pass
                 // through
    EXPECT_NEAR(Angle(twice->transform().localRotation(), Quat::Euler(0, 180, 0)), 0, 0.1f);
}

TEST_F(TweenTest, RotateGoesToAnAbsoluteWorldRotation) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetRotation(Quat::Euler(0, 45, 0));
    GameObject* o = GameObject::Create("Child", &parent->transform());
    // The end value is in world space, so under a parent turned by 45 degrees the child's local
    // rotation must come out as 90 - 45 = 45.
    Tweens::Rotate(o->transform(), {0, 90, 0}, 0.2f);
    Frames(12);
    EXPECT_NEAR(Angle(o->transform().rotation(), Quat::Euler(0, 90, 0)), 0, 0.05f);
    EXPECT_NEAR(Angle(o->transform().localRotation(), Quat::Euler(0, 45, 0)), 0, 0.05f);
}

struct PunchTrace {
    // The extremes start far outside any scale used here, so the first sample replaces both of
    // them.
    float largest = -1e9f, smallest = 1e9f, last = 0;
};

// Ticks the engine itself and samples x after each tick, so the scale before the first tick is not
// part of the trace. It follows x alone, which is enough because the punches are equal on the
// three axes.
PunchTrace TracePunch(Transform& t, int frames) {
    PunchTrace trace;
    for (int i = 0; i < frames; ++i) {
        Engine::Get().Tick(kFrame);
        float x = t.localScale().x;
        trace.largest = std::max(trace.largest, x);
        trace.smallest = std::min(trace.smallest, x);
        trace.last = x;
    }
    return trace;
}

TEST_F(TweenTest, PunchSwingsOnBothSidesWithinThePunchAndEndsExactlyOnItsStart) {
    struct Case {
        float elasticity;
        bool swingsBelowStart;
    };
    for (Case c : {Case{1, true}, Case{0.5f, true}, Case{0, false}}) {
        SCOPED_TRACE("elasticity " + std::to_string(c.elasticity));
        GameObject* label = GameObject::Create("Label");
        label->transform().SetLocalScale({1, 1, 1});
        Tween punch = Tweens::PunchScale(label->transform(), {0.25f, 0.25f, 0.25f}, 0.25f, 10, c.elasticity);
        // The punch lasts 15 frames. The sixteenth shows that it is over and leaves the scale
        // alone.
        PunchTrace trace = TracePunch(label->transform(), 16);
        EXPECT_LE(trace.largest, 1.25f + 1e-5f);
        EXPECT_GT(trace.largest, 1.15f);
        EXPECT_EQ(trace.smallest < 1 - 1e-3f, c.swingsBelowStart);
        EXPECT_GE(trace.smallest, 1 - 0.25f * c.elasticity - 1e-5f);
        // Compared without a tolerance, because a small remainder left by each punch would add up
        // on a label that is punched again and again.
        EXPECT_EQ(label->transform().localScale(), Vec3(1, 1, 1));
        EXPECT_FALSE(punch.IsActive());
    }
}

TEST_F(TweenTest, APunchRewoundBeforeTheNextNeverGrowsTheLabel) {
    GameObject* label = GameObject::Create("CashLabel");
    auto repunch = [&] {
        // The rewind must come first. It puts the scale back to 1 at once, so the new punch takes
        // 1 as its start and not the swollen value. On the first call there is nothing to rewind.
        Tweens::Rewind(label->transform());
        Tweens::PunchScale(label->transform(), {0.25f, 0.25f, 0.25f}, 0.25f, 10, 1);
    };
    repunch();
    PunchTrace first = TracePunch(label->transform(), 2);
    EXPECT_GT(first.last, 1.1f) << "caught on its first swing";
    float largest = first.largest;
    for (int i = 0; i < 5; ++i) {  // cash changes faster than a punch lasts
        repunch();
        EXPECT_EQ(label->transform().localScale(), Vec3(1, 1, 1)) << "rewound to its start";
        largest = std::max(largest, TracePunch(label->transform(), 2).largest);
    }
    // Twenty frames outlast the 15 of the last punch, so it can finish and the label can come to
    // rest.
    largest = std::max(largest, TracePunch(label->transform(), 20).largest);
    EXPECT_LE(largest, 1.25f + 1e-5f);
    EXPECT_EQ(label->transform().localScale(), Vec3(1, 1, 1));
    EXPECT_EQ(Tweens::ActiveCount(), 0u) << "rewound punches do not pile up";
}

TEST_F(TweenTest, APunchStartedMidPunchWithoutRewindBuildsOnTheSwollenScale) {
    GameObject* label = GameObject::Create("CashLabel");
    Tweens::PunchScale(label->transform(), {0.25f, 0.25f, 0.25f}, 0.25f, 10, 1);
    Frames(2);
    // Kill leaves the scale where the punch had brought it, above 1.1 after two frames. The next
    // punch takes that as its start and passes 1.3, beyond the 1.25 that a punch from rest can
    // reach.
    Tweens::Kill(label->transform());
    Tweens::PunchScale(label->transform(), {0.25f, 0.25f, 0.25f}, 0.25f, 10, 1);
    EXPECT_GT(TracePunch(label->transform(), 20).largest, 1.3f);
}

TEST_F(TweenTest, SequencePlacesAppendJoinIntervalAndCallbackOnOneTimeline) {
    GameObject* o = GameObject::Create("Item");
    std::vector<std::string> events;
    Sequence seq = Tweens::NewSequence();
    // Timeline: the first move runs from 0 to 0.5 s with the scale joined at 0, the interval lasts
    // until 0.75 s, the callback fires there and the second move ends at 1.25 s. The joined scale
    // adds nothing to the length because it is shorter than the move beside it.
    seq.Append(Tweens::MoveLocal(o->transform(), {1, 0, 0}, 0.5f).SetEase(Ease::Linear))
        .Join(Tweens::Scale(o->transform(), 3, 0.25f).SetEase(Ease::Linear))
        .AppendInterval(0.25f)
        .AppendCallback([&] { events.push_back("callback " + std::to_string(Time::frameCount())); })
        .Append(Tweens::MoveLocal(o->transform(), {2, 0, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
            events.push_back("last move " + std::to_string(Time::frameCount()));
        }));
    seq.OnComplete([&] { events.push_back("sequence " + std::to_string(Time::frameCount())); });
    EXPECT_FLOAT_EQ(seq.Duration(), 1.25f);

    Frames(15);  // 0.25 s
    EXPECT_NEAR(o->transform().localPosition().x, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(o->transform().localScale().x, 3);
    Frames(30);  // 0.75 s: in the interval
    EXPECT_NEAR(o->transform().localPosition().x, 1, 1e-5f);
    EXPECT_EQ(events, std::vector<std::string>{"callback 45"});
    Frames(15);  // 1.0 s: the second move takes its start from where the first one ended
    EXPECT_NEAR(o->transform().localPosition().x, 1.5f, 1e-4f);
    Frames(15);
    EXPECT_FLOAT_EQ(o->transform().localPosition().x, 2);
    // Frame 75 is 1.25 s. The last child and the sequence complete in the same frame, and the
    // child's callback must run first.
    EXPECT_EQ(events, (std::vector<std::string>{"callback 45", "last move 75", "sequence 75"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, FadeSequenceDrivesTheAlphaOfEitherSpriteShape) {
    GameObject* o = GameObject::Create("Bubble");
    auto* field = o->AddComponent<ColorFieldSprite>();
    auto* accessor = o->AddComponent<ColorAccessorSprite>();
    Sequence a = Tweens::NewSequence();
    // The second fade names only its end value. It picks up from the 0.75 left by the first and
    // needs 12 frames for its 0.2 s.
    a.Append(Tweens::Fade(*field, 0.75f, 1.05f)).Append(Tweens::Fade(*field, 0, 0.2f));
    Sequence b = Tweens::NewSequence();
    b.Append(Tweens::Fade(*accessor, 0.75f, 1.05f)).Append(Tweens::Fade(*accessor, 0, 0.2f));
    Frames(63);  // 1.05 s
    EXPECT_NEAR(field->color.a, 0.75f, 1e-4f);
    EXPECT_NEAR(accessor->color().a, 0.75f, 1e-4f);
    Frames(12);
    EXPECT_FLOAT_EQ(field->color.a, 0);
    EXPECT_FLOAT_EQ(accessor->color().a, 0);
    EXPECT_FLOAT_EQ(field->color.r, 1) << "only the alpha changes";
}

TEST_F(TweenTest, NumericTweenTakesItsStartWhenItStarts) {
    float smoothness = 0.05f;
    Tweens::To([&] { return smoothness; }, [&](float v) { smoothness = v; }, 20, 5);
    smoothness = 1;  // changed before the first tween pass: the tween starts from here
    Frames(150);     // 2.5 s
    // Halfway through 5 s OutQuad gives 0.75, so the value is 1 + 19 * 0.75 = 15.25. A start taken
    // at creation would give 0.05 + 19.95 * 0.75, about 15.01, which the tolerance rules out.
    EXPECT_NEAR(smoothness, 1 + 19 * Evaluate(Ease::OutQuad, 0.5f), 1e-3f);
    Frames(150);
    EXPECT_FLOAT_EQ(smoothness, 20);
}

TEST_F(TweenTest, ATweenDiesSilentlyWithItsTarget) {
    GameObject* o = GameObject::Create("Doomed");
    auto* sprite = o->AddComponent<ColorAccessorSprite>();
    int writes = 0;
    sprite->writes = &writes;
    bool completed = false;
    Tween scale = Tweens::Scale(o->transform(), 2, 1).OnComplete([&] { completed = true; });
    Tween fade = Tweens::Fade(*sprite, 0, 1);
    Sequence seq = Tweens::NewSequence();
    seq.Append(Tweens::MoveLocal(o->transform(), {1, 0, 0}, 1));
    int sets = 0;
    // A tween made from a getter and a setter has no object of its own to follow. SetTarget ties
    // its life to the sprite, so it must stop together with the others.
    Tween tied = Tweens::To([] { return 0.0f; }, [&](float) { ++sets; }, 1, 1).SetTarget(*sprite);
    Frames(5);
    int writesBefore = writes;
    int setsBefore = sets;
    EXPECT_GT(writesBefore, 0);

    Destroy(o);
    Frames(1);  // destroyed at the end of this frame, after the tween pass
    // Destroy takes effect at the end of the frame, so the tween pass of that frame still writes
    // once more. That is why both counters may grow by exactly one.
    EXPECT_EQ(writes, writesBefore + 1);
    // Two seconds is longer than the 1 s durations, so a tween that had survived would have
    // completed and set the flag by now.
    Frames(120);
    for (Tween t : {scale, fade, Tween(seq), tied}) EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(writes, writesBefore + 1);
    EXPECT_EQ(sets, setsBefore + 1);
    EXPECT_FALSE(completed);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

// Records whether a wait on a tween has ended, without telling completion from a kill.
class Waiter : public Component {
    MANSION_COMPONENT(Waiter, Component)
public:
    Routine Await(Tween t) {
        co_await t.WaitForCompletion();
        resumed = true;
    }
    bool resumed = false;
};

TEST_F(TweenTest, AWaitOnATweenKilledWithItsTargetResumes) {
    auto* waiter = GameObject::Create("Manager")->AddComponent<Waiter>();
    GameObject* item = GameObject::Create("Item");
    // The tween lasts 5 s and the test runs for only 6 frames, so the wait can end only because
    // the target was destroyed. Without that wake-up the routine would hang for good.
    waiter->StartCoroutine(waiter->Await(Tweens::Scale(item->transform(), 2, 5)));
    Frames(3);
    EXPECT_FALSE(waiter->resumed);
    Destroy(item);
    Frames(3);
    EXPECT_TRUE(waiter->resumed);
}

TEST_F(TweenTest, DestroyingOneComponentKillsOnlyTheTweensTiedToIt) {
    GameObject* o = GameObject::Create("Item");
    auto* sprite = o->AddComponent<ColorFieldSprite>();
    Tween fade = Tweens::Fade(*sprite, 0, 1);
    Tween scale = Tweens::Scale(o->transform(), 2, 1);
    Frames(2);
    // The fade is tied to the sprite component and the scale to the transform of the same object,
    // so only the fade may end here.
    Destroy(sprite);
    Frames(2);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_TRUE(scale.IsActive());
}

TEST_F(TweenTest, KillByTargetStopsItsTweensWhereTheyAre) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    bool completed = false;
    Tweens::Scale(a->transform(), 2, 1).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
    Sequence seq = Tweens::NewSequence();
    seq.Append(Tweens::MoveLocal(a->transform(), {1, 0, 0}, 1));
    Tween other = Tweens::Scale(b->transform(), 2, 1);
    Frames(30);
    EXPECT_TRUE(Tweens::IsTweening(a->transform()));
    // The count is 2 because the sequence and the move inside it count as one, next to the scale
    // tween.
    EXPECT_EQ(Tweens::Kill(*a), 2) << "by GameObject reaches its transform's tweens";
    EXPECT_TRUE(other.IsActive());
    Frames(30);
    // Linear from 1 to 2, stopped after 30 of 60 frames, stays at 1.5 for the frames that follow.
    // The other object's tween runs to its end meanwhile.
    EXPECT_NEAR(a->transform().localScale().x, 1.5f, 1e-3f);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(Tweens::IsTweening(a->transform()));
    EXPECT_FLOAT_EQ(b->transform().localScale().x, 2);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndCallsBack) {
    GameObject* o = GameObject::Create("Item");
    int calls = 0;
    Tween t = Tweens::Scale(o->transform(), 3, 1).OnComplete([&] { ++calls; });
    Frames(3);
    t.Kill(true);
    EXPECT_FLOAT_EQ(o->transform().localScale().x, 3);
    EXPECT_EQ(calls, 1);
    // The handle is dead by now, so a second kill with completion must not call back again.
    t.Kill(true);
    Frames(3);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, RewindReturnsToTheStartPausedAndRestartReplaysTheSameMotion) {
    GameObject* o = GameObject::Create("Item");
    o->transform().SetLocalPosition({1, 0, 0});
    // Without SetAutoKill(false) the tween would be gone once it completed, and the later
    // IsComplete and Restart would have nothing to act on. A full run takes 6 frames of delay and
    // 30 of motion.
    Tween t = Tweens::MoveLocal(o->transform(), {3, 0, 0}, 0.5f).SetAutoKill(false).SetDelay(0.1f);
    Frames(20);
    t.Rewind();
    EXPECT_FLOAT_EQ(o->transform().localPosition().x, 1);
    EXPECT_FALSE(t.IsPlaying());
    Frames(10);
    EXPECT_FLOAT_EQ(o->transform().localPosition().x, 1);

    t.Restart();
    Frames(6);  // the delay again
    EXPECT_FLOAT_EQ(o->transform().localPosition().x, 1);
    Frames(30);
    EXPECT_FLOAT_EQ(o->transform().localPosition().x, 3);
    EXPECT_TRUE(t.IsComplete());

    // Moving the object by hand must not change the replay: Restart goes back to 1, not 7. Seven
    // frames then cover the delay and one frame of motion, just enough to leave the start.
    o->transform().SetLocalPosition({7, 0, 0});
    t.Restart();
    EXPECT_FLOAT_EQ(o->transform().localPosition().x, 1) << "replays from the start it took first";
    Frames(7);
    EXPECT_GT(o->transform().localPosition().x, 1);
    EXPECT_LT(o->transform().localPosition().x, 1.5f);
}

TEST_F(TweenTest, YoyoLoopsComeBackAndRestartLoopsJumpBack) {
    GameObject* yoyo = GameObject::Create("Yoyo");
    GameObject* restart = GameObject::Create("Restart");
    Tweens::MoveLocal(yoyo->transform(), {1, 0, 0}, 0.25f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    Tweens::MoveLocal(restart->transform(), {1, 0, 0}, 0.25f).SetEase(Ease::Linear).SetLoops(3);
    Frames(15);
    EXPECT_NEAR(yoyo->transform().localPosition().x, 1, 1e-4f);
    // Six of the 15 frames of the second loop have passed, which is 0.4 of the way. The yoyo runs
    // backwards and stands at 1 - 0.4 = 0.6, while the other has jumped to 0 and reached 0.4.
    Frames(6);
    EXPECT_NEAR(yoyo->transform().localPosition().x, 0.6f, 1e-3f);
    EXPECT_NEAR(restart->transform().localPosition().x, 0.4f, 1e-3f);
    Frames(9);
    EXPECT_FLOAT_EQ(yoyo->transform().localPosition().x, 0);
    // The third restart loop ends on frame 45. It stays at 1, since the jump back happens only
    // when another loop follows.
    Frames(15);
    EXPECT_FLOAT_EQ(restart->transform().localPosition().x, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, RestartLoopingSequenceRunsItsChildrenAndCallbacksEveryLoop) {
    GameObject* o = GameObject::Create("Item");
    int callbacks = 0;
    Sequence seq = Tweens::NewSequence();
    seq.Append(Tweens::Scale(o->transform(), 2, 0.25f).SetEase(Ease::Linear)).AppendCallback([&] {
        ++callbacks;
    });
    seq.SetLoops(3);
    // Frame 23 is 8 frames into the second 15-frame loop, so the scale is 1 + 8 / 15 = 1.533 and
    // the callback at the end of the loop has run once.
    Frames(23);  // second loop, halfway
    EXPECT_EQ(callbacks, 1);
    EXPECT_NEAR(o->transform().localScale().x, 1.533f, 1e-2f);
    Frames(30);
    EXPECT_EQ(callbacks, 3);
    EXPECT_FLOAT_EQ(o->transform().localScale().x, 2);
}

TEST_F(TweenTest, HandlesStaySafeAfterTheTweenEndsAndAfterAnEngineReset) {
    GameObject* o = GameObject::Create("Item");
    Tween done = Tweens::Scale(o->transform(), 2, 0.1f);
    Frames(10);
    Tween kept = Tweens::Scale(o->transform(), 3, 1);
    // The first pass uses a handle whose tween has completed, the second one whose tween was still
    // running when the engine was reset. An empty handle goes along in both. The calls must do
    // nothing, and the callback fails the test if it ever runs.
    for (int pass = 0; pass < 2; ++pass) {
        for (Tween t : {done, Tween{}}) {
            EXPECT_FALSE(t.IsActive());
            t.Kill(true);
            t.Rewind();
            t.Restart();
            t.Complete();
            t.SetEase(Ease::Linear).SetLoops(2).OnComplete([] { FAIL(); });
        }
        Engine::Get().Reset();
        done = kept;
    }

    // The tween system comes back with the next tween after a reset.
    GameObject* again = GameObject::Create("Again");
    Tweens::Scale(again->transform(), 2, 0.1f);
    Frames(6);
    EXPECT_FLOAT_EQ(again->transform().localScale().x, 2);
}

TEST_F(TweenTest, CallbacksMayKillAndMakeTweensWhileTheyRun) {
    GameObject* o = GameObject::Create("Item");
    // Declared outside the callback so that the handle made in there can be checked afterwards.
    Tween second;
    Tween victim = Tweens::MoveLocal(o->transform(), {5, 0, 0}, 1);
    // Runs on frame 6, in the middle of the tween pass, so the system must cope with its set of
    // tweens shrinking and growing meanwhile. The new tween starts from 2 and needs another 6
    // frames to reach 4.
    Tweens::Scale(o->transform(), 2, 0.1f).OnComplete([&] {
        victim.Kill();
        second = Tweens::Scale(o->transform(), 4, 0.1f);
    });
    Frames(6);
    EXPECT_FALSE(victim.IsActive());
    EXPECT_TRUE(second.IsActive());
    Frames(6);
    EXPECT_FLOAT_EQ(o->transform().localScale().x, 4);
}

TEST_F(TweenTest, AddingToASequenceThatHasStartedIsRefusedWithAnError) {
    GameObject* o = GameObject::Create("Item");
    std::vector<std::string> errors;
    Log::ListenerId id = Log::AddListener([&](const LogMessage& m) {
        if (m.type == LogType::Error) errors.push_back(m.text);
    });
    Sequence seq = Tweens::NewSequence();
    seq.Append(Tweens::Scale(o->transform(), 2, 1));
    Frames(1);
    Tween late = Tweens::MoveLocal(o->transform(), {1, 0, 0}, 1);
    seq.Append(late);
    // Removed before the first ASSERT, which returns from the test on failure. The listener holds
    // a reference to the local errors vector and must not outlive it.
    Log::RemoveListener(id);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("has begun playing"), std::string::npos);
    EXPECT_FLOAT_EQ(seq.Duration(), 1);
    EXPECT_TRUE(late.IsPlaying()) << "the refused tween plays on its own";
}

TEST_F(TweenTest, EasesRunFromZeroToOneWithTheirShapes) {
    struct Case {
        Ease ease;
        float at, expected;
    };
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},         {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.75f, 0.9375f}, {Ease::InSine, 0.5f, 0.29289f},
        {Ease::OutSine, 0.5f, 0.70711f},    {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutExpo, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.at), c.expected, 1e-4f) << static_cast<int>(c.ease);
    // Walks the enum by its integer values, so an ease declared after InOutBounce would not be
    // covered. The ends are compared exactly, because a tween has to land on its end value without
    // a remainder.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        auto ease = static_cast<Ease>(e);
        EXPECT_EQ(Evaluate(ease, 0), 0) << e;
        EXPECT_EQ(Evaluate(ease, 1), 1) << e;
    }
    float peak = 0;
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, Evaluate(Ease::OutBack, static_cast<float>(i) / 100));
    EXPECT_GT(peak, 1.05f) << "OutBack overshoots";
}

}  // namespace
}  // namespace engine
