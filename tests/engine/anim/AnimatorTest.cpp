/*
 * Drives live Animators frame by frame and checks the state they are in, the values of their
 * parameters, the hooks that ran and the warnings logged. A test builds or loads a controller,
 * hands it to an Animator, sets parameters or calls Play, and then runs frames, which is when
 * transitions are taken. A frame lasts 1/60 s, so frame counts follow from clip lengths: 0.5 s is
 * 30 frames. HookSpy appends to a vector owned by the test, and a LogCapture is created just
 * before the calls whose warnings matter.
 */
#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "engine/core/Time.h"

namespace engine::test {
namespace {

using M = AnimatorConditionMode;
using P = AnimatorParameterType;

class AnimatorTest : public AnimFixture {};

TEST_F(AnimatorTest, PopupCloseTriggerRunsTheClosingStateAndItsExitHookHidesThePopup) {
    StateBehaviourRegistry::Register<DeactivateOnExit>("DisableOnStateExitBehaviour");
    std::string error;
    auto controller = LoadController("animators/Popup", error);
    ASSERT_TRUE(controller) << error;
    Animator* popup = MakeAnimator(controller, "VipPopup");

    Frames(1);
    EXPECT_TRUE(popup->IsInState("Open"));
    Frames(21);  // 0.35 s opening clip
    EXPECT_TRUE(popup->IsInState("Idle"));

    popup->SetTrigger("Close");
    Frames(1);
    EXPECT_TRUE(popup->IsInState("Closing"));
    EXPECT_FALSE(popup->GetBool("Close")) << "consumed by the transition it fired";
    // The step that took the trigger adds nothing to Closing's own time. Another 17 frames make
    // 17/60 = 0.283 s of the 0.3 s clip, and the 18th completes it.
    Frames(17);
    EXPECT_TRUE(popup->gameObject().activeSelf()) << "still closing at 0.28 s";
    Frames(1);  // 0.3 s clip done: out through the exit
    EXPECT_FALSE(popup->gameObject().activeSelf());
    // The count belongs to the class and not to one behaviour object, so it covers whatever ran
    // DeactivateOnExit so far.
    EXPECT_EQ(DeactivateOnExit::exits, 1);

    popup->gameObject().SetActive(true);
    // Checked without running a frame: activating the object is enough to put the animator back in
    // its default state.
    EXPECT_TRUE(popup->IsInState("Open")) << "a re-opened popup starts from its default state";
    // 30 frames are 0.5 s, enough to finish the 0.35 s opening clip. The exit count must stay at
    // 1, as Closing is not visited again.
    Frames(30);
    EXPECT_TRUE(popup->IsInState("Idle"));
    EXPECT_EQ(DeactivateOnExit::exits, 1);
}

TEST_F(AnimatorTest, ClosingDuringTheOpeningAnimationGoesStraightToClosing) {
    StateBehaviourRegistry::Register<DeactivateOnExit>("DisableOnStateExitBehaviour");
    std::string error;
    Animator* popup = MakeAnimator(LoadController("animators/Popup", error), "Slot");
    // The loaded controller goes straight into MakeAnimator, so a failed load shows up here as a
    // missing controller.
    ASSERT_TRUE(popup->controller()) << error;
    // 5 frames are about 0.08 s, well inside the 0.35 s opening clip. If Close had to wait for
    // Idle, the single frame after the trigger would still find the popup in Open.
    Frames(5);
    popup->SetTrigger("Close");
    Frames(1);
    EXPECT_TRUE(popup->IsInState("Closing"));
    Frames(30);
    EXPECT_FALSE(popup->gameObject().activeSelf());
}

TEST_F(AnimatorTest, SpeedParameterMovesACharacterBetweenIdleAndWalk) {
    std::string error;
    Animator* a = MakeAnimator(LoadController("animators/Character", error));
    ASSERT_TRUE(a->controller()) << error;
    struct Step {
        float speed;
        bool interact;
        const char* state;
    };
    // The steps run in order on one animator, so each starts in the state the previous one left.
    // 0.11 and 0.09 lie on either side of the point where Walk falls back to Idle. Interact
    // overrides the speed and holds at speed 0 until its bool is cleared.
    const Step steps[] = {
        {0, false, "Idle"},     {0.05f, false, "Idle"}, {0.5f, false, "Walk"},
        {0.11f, false, "Walk"}, {0.09f, false, "Idle"}, {1, false, "Walk"},
        {1, true, "Interact"},  {0, true, "Interact"},  {0, false, "Idle"},
    };
    for (const Step& s : steps) {
        a->SetFloat("Speed", s.speed);
        a->SetBool("Interact", s.interact);
        Frames(1);
        EXPECT_TRUE(a->IsInState(s.state)) << "Speed " << s.speed << " Interact " << s.interact << ": in "
                                           << a->GetCurrentStateInfo().name << ", expected " << s.state;
    }
}

TEST_F(AnimatorTest, TriggerWaitsForATransitionThatUsesItAndResetTriggerCancelsIt) {
    // A leaves for B when its 0.5 s clip ends and has no transition on Go; only B uses the
    // trigger.
    auto c = Controller({{"Go", P::Trigger}}, {{"A", 0.5f}, {"B", 1, true}, {"C", 1, true}},
                        {MakeState("A", "A", {AtExitTime(To("B"))}),
                         MakeState("B", "B", {To("C", {When("Go")})}), MakeState("C", "C")});
    Animator* a = MakeAnimator(c);
    a->SetTrigger("Go");
    Frames(10);
    EXPECT_TRUE(a->IsInState("A"));
    EXPECT_TRUE(a->GetBool("Go")) << "no transition of A uses it";
    Frames(20);  // A ends at 0.5 s into B; the next step takes Go
    EXPECT_TRUE(a->IsInState("B"));
    // Go has been set since the start, yet B is still seen for one step: entering B and leaving it
    // again do not happen in the same frame.
    Frames(1);
    EXPECT_TRUE(a->IsInState("C"));
    EXPECT_FALSE(a->GetBool("Go"));

    // Both animators share the controller c, but each holds its own parameter values.
    Animator* b = MakeAnimator(c, "Other");
    b->SetTrigger("Go");
    b->ResetTrigger("Go");
    // B is entered at frame 30, so a trigger that survived the reset would have moved the animator
    // on to C by now.
    Frames(40);
    EXPECT_TRUE(b->IsInState("B"));
}

TEST_F(AnimatorTest, PlayJumpsToANamedStateAtTheGivenNormalizedTime) {
    std::vector<std::string> hooks;
    auto c = Controller({}, {{"Idle", 1, true}, {"Dance", 2}},
                        {MakeState("Idle", "Idle"), MakeState("Dance", "Dance")});
    Animator* a = MakeAnimator(c);
    // The spies are added after the animator was made, yet "enter Idle" is expected below, so the
    // default state's enter hook must not be spent before this point.
    a->AddBehaviour("Idle", std::make_shared<HookSpy>(hooks));
    a->AddBehaviour("Dance", std::make_shared<HookSpy>(hooks));
    Frames(30);

    a->Play("Dance", 0, 0.5f);
    EXPECT_TRUE(a->IsInState("Idle")) << "applied at the next step";
    Frames(1);
    AnimatorStateInfo info = a->GetCurrentStateInfo();
    EXPECT_EQ(info.name, "Dance");
    // Dance lasts 2 s, so one frame is 1/120 of it. The step that applies Play also advances the
    // new state, giving 0.5 + 0.0083.
    EXPECT_NEAR(info.normalizedTime, 0.5f + 1.0f / 120, 1e-4f);
    EXPECT_FLOAT_EQ(info.length, 2);
    // Idle ran 30 frames of a 1 s clip and leaves at 0.50. Had the step moved time before applying
    // Play, it would have left at 31/60, printed as 0.52.
    EXPECT_EQ(hooks, (std::vector<std::string>{"enter Idle", "exit Idle@0.50", "enter Dance"}));

    a->Play("Dance");  // already playing: keeps its time, no hooks
    Frames(1);
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 0.5f + 2.0f / 120, 1e-4f);
    a->Play("Dance", 0, 0);  // from the start again, still no hooks
    Frames(1);
    // The time goes back to 0 and the same step then adds one frame. The hook count stays at three
    // because restarting the current state is neither an exit nor an enter.
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 1.0f / 120, 1e-4f);
    EXPECT_EQ(hooks.size(), 3u);

    LogCapture log;
    a->Play("Sing", 0, 0);
    Frames(1);
    // A name that matches no state leaves the current one playing and logs a single warning.
    EXPECT_TRUE(a->IsInState("Dance"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("no state 'Sing'"), std::string::npos);
}

TEST_F(AnimatorTest, PlaybackSpeedScalesStateTimeAndExitTiming) {
    struct Case {
        float animatorSpeed, stateSpeed;
        int framesToLeave;  // -1: never
    };
    // The two speeds multiply. The clip takes 30 frames at speed 1, so 1.5 gives 30 / 1.5 = 20
    // frames and 2 gives 15, whether it is set on the animator or on the state. At speed 0 time
    // stands still and the exit is never reached.
    for (Case k : {Case{1, 1, 30}, Case{2, 1, 15}, Case{1.5f, 1, 20}, Case{1, 2, 15}, Case{0, 1, -1}}) {
        SCOPED_TRACE(testing::Message() << "speed " << k.animatorSpeed << " state speed " << k.stateSpeed);
        auto c = Controller({}, {{"Clip", 0.5f}},
                            {MakeState("A", "Clip", {AtExitTime(To("B"))}), MakeState("B", "")});
        c->layers[0].states[0].speed = k.stateSpeed;
        Animator* a = MakeAnimator(c);
        a->SetSpeed(k.animatorSpeed);
        int left = -1;
        // Stops at the first frame that finds B; after 60 frames, twice the longest expected time,
        // left keeps its -1.
        for (int f = 1; f <= 60 && left < 0; ++f) {
            Frames(1);
            if (a->IsInState("B")) left = f;
        }
        EXPECT_EQ(left, k.framesToLeave);
        Destroy(&a->gameObject());
        Frames(1);
    }
}

TEST_F(AnimatorTest, LoopingExitTimeBelowOneIsTestedOncePerLoopAtItsPoint) {
    // The loop lasts 1 s and the exit time is 0.5, so the transition is tested at 0.5 s, 1.5 s and
    // so on, and is taken only if Go is true at that point.
    auto c = Controller(
        {{"Go", P::Bool}}, {{"Loop", 1, true}},
        {MakeState("Idle", "Loop", {AtExitTime(To("Run", {When("Go")}), 0.5f)}), MakeState("Run", "")});
    Animator* a = MakeAnimator(c);
    Frames(42);  // 0.7 s: past this loop's point
    // The test at 0.5 s has already passed with Go false. A plain check for "time is at least 0.5"
    // would fire on the next frame; the right answer is to wait for 1.5 s.
    a->SetBool("Go", true);
    Frames(30);  // 1.2 s
    EXPECT_TRUE(a->IsInState("Idle"));
    Frames(17);  // 1.48 s
    EXPECT_TRUE(a->IsInState("Idle"));
    // Frame 90 lands exactly on 1.5 s, where rounding could leave the sum a little short, so the
    // check comes one frame later.
    Frames(2);  // passes 1.5 s
    EXPECT_TRUE(a->IsInState("Run"));
}

TEST_F(AnimatorTest, AnyStateTransitionsReenterTheirOwnStateOnlyWhenAllowed) {
    for (bool toSelf : {false, true}) {
        SCOPED_TRACE(toSelf ? "can transition to self" : "cannot transition to self");
        std::vector<std::string> hooks;
        auto c = Controller({{"Stunned", P::Bool}}, {{"Idle", 1, true}, {"Stun", 1, true}},
                            {MakeState("Idle", "Idle"), MakeState("Stunned", "Stun")});
        // Stunned is a bool, so unlike a trigger it is not used up and the condition holds on each
        // of the frames below.
        AnimatorTransition any = To("Stunned", {When("Stunned")});
        any.canTransitionToSelf = toSelf;
        c->layers[0].anyStateTransitions.push_back(any);
        Animator* a = MakeAnimator(c);
        a->AddBehaviour("Stunned", std::make_shared<HookSpy>(hooks));
        a->SetBool("Stunned", true);
        Frames(5);
        EXPECT_TRUE(a->IsInState("Stunned"));
        // With re-entry allowed, the state is entered anew in each of the 5 frames; without it,
        // the one entry from Idle is all.
        EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "enter Stunned"), toSelf ? 5 : 1);
        Destroy(&a->gameObject());
        Frames(1);
    }
}

TEST_F(AnimatorTest, ExitHookSeesTheLeavingStateThenTheNewStateEntersInEachLayer) {
    std::vector<std::string> hooks;
    auto c = Controller({{"Wave", P::Trigger}}, {{"Idle", 0.25f}, {"Wave", 1, true}},
                        {MakeState("Idle", "Idle", {AtExitTime(To("Idle2"))}), MakeState("Idle2", "Idle")});
    AnimatorLayer upper;
    upper.name = "Upper";
    // Rest has no spy, so its own hooks leave no entry in the expected list.
    upper.states = {MakeState("Rest", ""), MakeState("Wave", "Wave")};
    upper.anyStateTransitions.push_back(To("Wave", {When("Wave")}));
    // push_back copies the layer, so later changes to upper would not reach the controller.
    c->layers.push_back(upper);
    c->layers[0].states[0].AddBehaviour(std::make_shared<HookSpy>(hooks));
    c->layers[0].states[1].AddBehaviour(std::make_shared<HookSpy>(hooks));
    Animator* a = MakeAnimator(c);
    a->AddBehaviour("Wave", std::make_shared<HookSpy>(hooks), 1);
    a->SetTrigger("Wave");
    // Idle's 0.25 s clip ends at frame 15, and one more frame leaves room for rounding. The Wave
    // layer reacts in the first step, which is why its entry comes before the exit of Idle.
    Frames(16);
    EXPECT_EQ(hooks, (std::vector<std::string>{"enter Idle", "enter Wave layer 1", "exit Idle@1.00",
                                               "enter Idle2"}));
    EXPECT_EQ(a->layerCount(), 2);
    EXPECT_TRUE(a->IsInState("Wave", 1));
}

TEST_F(AnimatorTest, DisablingResetsParametersAndStatesAndIgnoresChangesUntilEnabled) {
    // After the type come the float, int and bool defaults. None of the three is zero or false, so
    // a reset to the declared default can be told apart from plain clearing.
    auto c = Controller({{"Speed", P::Float, 0.25f}, {"Level", P::Int, 0, 2}, {"Open", P::Bool, 0, 0, true}},
                        {{"Idle", 1, true}, {"Walk", 1, true}},
                        {MakeState("Idle", "Idle", {To("Walk", {When("Speed", M::Greater, 0.5f)})}),
                         MakeState("Walk", "Walk")});
    Animator* a = MakeAnimator(c);
    a->SetFloat("Speed", 1);
    a->SetInteger("Level", 7);
    a->SetBool("Open", false);
    Frames(2);
    EXPECT_TRUE(a->IsInState("Walk"));

    a->SetEnabled(false);
    a->SetFloat("Speed", 3);
    // Play must be dropped as well: if it were kept until the animator is enabled, the final check
    // would find Walk instead of Idle.
    a->Play("Walk", 0, 0);
    a->SetEnabled(true);
    // Read before any frame runs, so enabling alone has to restore the defaults.
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.25f);
    EXPECT_EQ(a->GetInteger("Level"), 2);
    EXPECT_TRUE(a->GetBool("Open"));
    Frames(1);
    // The restored 0.25 is below the 0.5 that Walk requires, so Idle holds.
    EXPECT_TRUE(a->IsInState("Idle"));
}

TEST_F(AnimatorTest, ClipLengthsAreReadByName) {
    auto c = Controller({}, {{"Dance", 3.5f}, {"Bow", 1.25f}}, {MakeState("Dance", "Dance")});
    Animator* a = MakeAnimator(c);
    EXPECT_FLOAT_EQ(a->GetClipLength("Dance"), 3.5f);
    // No state uses Bow; the length is looked up among the controller's clips, not its states.
    EXPECT_FLOAT_EQ(a->GetClipLength("Bow"), 1.25f);
    LogCapture log;
    EXPECT_FLOAT_EQ(a->GetClipLength("Jig"), 0);
    EXPECT_FLOAT_EQ(a->GetClipLength("Jig"), 0);
    EXPECT_EQ(log.lines.size(), 1u) << "warned once";
}

TEST_F(AnimatorTest, MisnamedParametersAndAMissingControllerWarnOnceAndChangeNothing) {
    auto c = Controller({{"Speed", P::Float}}, {{"Idle", 1, true}}, {MakeState("Idle", "Idle")});
    Animator* a = MakeAnimator(c);
    Animator* bare = GameObject::Create("Bare")->AddComponent<Animator>();
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        a->SetFloat("Sped", 1);
        a->SetInteger("Speed", 1);
        bare->SetFloat("Speed", 1);
        Frames(1);
    }
    // Three rounds of three wrong calls make nine calls but three lines, all from the first round
    // and in the order of the calls.
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_NE(log.lines[0].find("no parameter 'Sped'"), std::string::npos);
    EXPECT_NE(log.lines[1].find("is Float, not Int"), std::string::npos);
    EXPECT_NE(log.lines[2].find("has no controller"), std::string::npos);
    // SetInteger on a Float parameter is refused, not converted.
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0);
}

// A caller keeps a parameter's id for good: it must keep naming that parameter when the
// controller changes (other parameters, another order), and behave as the name does.
TEST_F(AnimatorTest, AParameterIdNamesItsParameterInEveryControllerAndWarnsAsItsName) {
    const int speed = Animator::ParameterId("Speed");
    const int open = Animator::ParameterId("Open");
    const int level = Animator::ParameterId("Level");
    const int close = Animator::ParameterId("Close");
    EXPECT_EQ(Animator::ParameterId("Speed"), speed);
    EXPECT_NE(speed, open);

    auto first =
        Controller({{"Speed", P::Float}, {"Open", P::Bool}, {"Level", P::Int}, {"Close", P::Trigger}},
                   {{"Idle", 1, true}}, {MakeState("Idle", "Idle")});
    // The same parameters in reverse order. If an id were a position in the first controller's
    // list, Speed's id would reach Close here.
    auto second =
        Controller({{"Close", P::Trigger}, {"Level", P::Int, 0, 4}, {"Open", P::Bool}, {"Speed", P::Float}},
                   {{"Idle", 1, true}}, {MakeState("Idle", "Idle")});
    Animator* a = MakeAnimator(first);
    a->SetFloat(speed, 0.5f);
    a->SetBool(open, true);
    a->SetInteger(level, 3);
    a->SetTrigger(close);
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.5f);
    EXPECT_TRUE(a->GetBool("Open"));
    EXPECT_EQ(a->GetInteger("Level"), 3);
    EXPECT_TRUE(a->GetBool("Close"));

    a->SetController(second);
    EXPECT_EQ(a->GetInteger("Level"), 4) << "a new controller starts from its defaults";
    a->SetFloat(speed, 0.75f);
    a->SetBool(open, true);
    a->SetInteger(level, 9);
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.75f);
    EXPECT_TRUE(a->GetBool("Open"));
    EXPECT_EQ(a->GetInteger("Level"), 9);
    // Close was set under the first controller. It must not carry over, nor be touched by the
    // three setters above.
    EXPECT_FALSE(a->GetBool("Close"));

    a->SetEnabled(false);
    a->SetFloat(speed, 2);
    a->SetEnabled(true);
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0) << "ignored while disabled, reset when enabled";
    EXPECT_EQ(a->GetInteger("Level"), 4);

    LogCapture log;
    for (int i = 0; i < 2; ++i) {
        // An id can be had for a name that no controller declares; the warning comes when the id
        // is used and still shows the name.
        a->SetFloat(Animator::ParameterId("Sped"), 1);
        a->SetInteger(speed, 1);
        a->SetBool(speed, true);
    }
    // SetBool on Speed is wrong as well but adds no line, because SetInteger has already warned
    // about that parameter.
    ASSERT_EQ(log.lines.size(), 2u) << "each warned once, as by name";
    EXPECT_NE(log.lines[0].find("SetFloat: no parameter 'Sped'"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[1].find("parameter 'Speed' is Float, not Int"), std::string::npos) << log.lines[1];
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0);
}

TEST_F(AnimatorTest, AnInstantiatedCopyRunsTheSameControllerOnItsOwn) {
    auto c = Controller({{"Go", P::Trigger}}, {{"Idle", 1, true}},
                        {MakeState("Idle", "Idle", {To("Run", {When("Go")})}), MakeState("Run", "")});
    Animator* a = MakeAnimator(c, "Template");
    a->SetSpeed(1.5f);
    auto* copy = Instantiate(a->gameObject())->GetComponent<Animator>();
    ASSERT_NE(copy, nullptr);
    // The copy points at the same controller object. What differs between the two is the running
    // state: the trigger set on the copy moves only the copy.
    EXPECT_EQ(copy->controller(), c.get());
    EXPECT_FLOAT_EQ(copy->speed(), 1.5f);
    copy->SetTrigger("Go");
    Frames(1);
    EXPECT_TRUE(copy->IsInState("Run"));
    EXPECT_TRUE(a->IsInState("Idle"));
}

TEST_F(AnimatorTest, AHookMayDestroyOrReconfigureItsAnimatorMidStep) {
    class Swap final : public StateBehaviour {
    public:
        std::shared_ptr<AnimatorController> next;
        // Replaces the controller while a transition of the old one is still under way, between
        // leaving A and entering B.
        void OnStateExit(Animator& a, const AnimatorStateInfo&, int) override { a.SetController(next); }
    };
    class Vanish final : public StateBehaviour {
    public:
        void OnStateEnter(Animator& a, const AnimatorStateInfo&, int) override {
            // DestroyImmediate removes the animator inside its own step, so the step must not
            // touch it once the hook returns.
            Engine::Get().DestroyImmediate(&a.gameObject());
        }
    };
    auto other = Controller({}, {{"Loop", 1, true}}, {MakeState("Other", "Loop")});
    auto c = Controller({}, {{"Short", 0.1f}},
                        {MakeState("A", "Short", {AtExitTime(To("B"))}), MakeState("B", "")});
    auto swap = std::make_shared<Swap>();
    swap->next = other;
    c->layers[0].states[0].AddBehaviour(swap);
    Animator* a = MakeAnimator(c);
    // The 0.1 s clip ends at frame 6, which leaves two frames to spare.
    Frames(8);
    // The old transition must not carry on into B after the swap.
    EXPECT_TRUE(a->IsInState("Other"));

    auto doomed = Controller({}, {{"Short", 0.1f}},
                             {MakeState("A", "Short", {AtExitTime(To("B"))}), MakeState("B", "")});
    doomed->layers[0].states[1].AddBehaviour(std::make_shared<Vanish>());
    // Held as a Ref because the animator is destroyed during the frames below; a Ref then tests
    // false, where a raw pointer would dangle.
    Ref<Animator> d = MakeAnimator(doomed, "Doomed");
    Frames(8);
    EXPECT_FALSE(d);
}

}  // namespace
}  // namespace engine::test
