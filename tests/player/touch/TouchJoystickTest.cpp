// The avatar's on-screen stick as the touch tracker feeds it, and the virtual finger that hosts
// without a touch screen steer it with.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedJoystick.h"
#include "engine/platform/SimulatedTouchScreen.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Panel.h"
#include "engine/ui/RectTransform.h"
#include "player/StickFinger.h"
#include "player/TouchJoystick.h"
#include "player/TouchTracker.h"

namespace {

using DovrikTouchManager::TouchManager;
using engine::Vec2;
using game::StickFinger;
using game::TouchJoystick;

constexpr float kReach = 110;  // the stick's default reach on the test's 1000 x 2000 screen

// Gives a test a fresh engine, platform and screen with the tracker and the stick on one object. A
// test presses, moves and releases fingers on the simulated screen, and a call of Frame lets the
// tracker pass them on to the stick. What is done to a finger therefore shows in the stick after
// the next Frame.
class TouchJoystickTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Get().Reset();
        engine::InstallPlatform();
        // The size is set before the stick exists, because the reach and the rest point the tests
        // expect belong to this screen.
        engine::Screen::SetSize(1000, 2000);
        engine::GameObject* input = engine::GameObject::Create("TouchInput");
        tracker = input->AddComponent<TouchManager>();
        stick = input->AddComponent<TouchJoystick>();
        Frame();
    }
    void TearDown() override {
        engine::Engine::Get().Reset();
        engine::Screen::Reset();
        // A newly installed platform takes no pressed finger or held stick into the next test.
        engine::InstallPlatform();
    }
    static engine::SimulatedTouchScreen& screen() { return engine::Platform::simulatedTouchScreen(); }
    static void Frame() { engine::Engine::Get().Tick(1.0 / 60); }

    // A screen-space panel over the lower half of the screen, as a popup's backdrop covers it.
    static engine::GameObject* Backdrop(float alpha, bool button = false) {
        auto* canvas = engine::GameObject::Create("HUD")->AddComponent<engine::Canvas>();
        engine::GameObject* o = engine::GameObject::Create("Backdrop", &canvas->transform());
        auto* rt = o->AddComponent<engine::RectTransform>();
        rt->anchorMin = {0, 0};
        // Covers y from 0 to 1000 on the 2000 high screen. That takes in the stick's rest point at
        // y = 440.
        rt->anchorMax = {1, 0.5f};
        o->AddComponent<engine::Panel>()->SetColor({0, 0, 0, alpha});
        if (button) o->AddComponent<engine::Button>();
        return o;
    }
    void ExpectReads(Vec2 value, const char* what) const {
        EXPECT_NEAR(stick->value().x, value.x, 1e-3f) << what;
        EXPECT_NEAR(stick->value().y, value.y, 1e-3f) << what;
    }

    TouchManager* tracker = nullptr;
    TouchJoystick* stick = nullptr;
};

TEST_F(TouchJoystickTest, AFloorTouchSteersFromWhereItCameDownUpToItsReach) {
    struct Case {
        Vec2 drag;      // [pixels] from where the finger came down
        Vec2 expected;  // the stick's value
        Vec2 base;      // where the base is afterwards, from where the finger came down
    };
    // The value is the drag divided by the reach: 55 / 110 = 0.5, and -30 / 110 is the same as
    // -0.3 / 1.1. A drag of 330 pixels down is held at length 1, and the base moves 220 after the
    // finger, so that the two stay exactly one reach apart.
    const Case cases[] = {
        {{55, 0}, {0.5f, 0}, {}},
        {{0, kReach}, {0, 1}, {}},
        {{-30, 40}, {-0.3f / 1.1f, 0.4f / 1.1f}, {}},
        {{3, 0}, {}, {}},                               // inside the dead zone
        {{0, -3 * kReach}, {0, -1}, {0, -2 * kReach}},  // past the rim the base follows
    };
    const Vec2 down{500, 700};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drag.x << ", " << c.drag.y);
        screen().Press(0, down);
        Frame();
        EXPECT_TRUE(stick->held());
        // The base is put where the finger came down, so the first frame has no drag yet.
        ExpectReads({}, "on the frame it came down");
        screen().Move(0, down + c.drag);
        Frame();
        ExpectReads(c.expected, "dragged");
        EXPECT_NEAR(stick->basePosition().x, down.x + c.base.x, 1e-2f);
        EXPECT_NEAR(stick->basePosition().y, down.y + c.base.y, 1e-2f);
        screen().Release(0, down + c.drag);
        Frame();
        EXPECT_FALSE(stick->held());
        ExpectReads({}, "lifted");
    }
}

TEST_F(TouchJoystickTest, ATouchThatCameDownOnTheInterfaceSteersNothingUntilItLifts) {
    struct Case {
        const char* what;
        float alpha;
        bool button;
        bool steers;
    };
    // What blocks a touch is a panel that can be seen or a button, even an invisible one. A fully
    // transparent panel without a button lets the touch through to the floor.
    const Case cases[] = {{"a popup's backdrop", 0.7f, false, false},
                          {"a button", 0.7f, true, false},
                          {"a see-through button", 0, true, false},
                          {"a see-through grouping panel", 0, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own canvas, which is destroyed further down while the finger is
        // still pressed.
        engine::GameObject* backdrop = Backdrop(c.alpha, c.button);
        Frame();
        screen().Press(0, {500, 300});
        Frame();
        screen().Move(0, {500 + kReach, 300});
        Frame();
        EXPECT_EQ(stick->held(), c.steers);
        ExpectReads(c.steers ? Vec2{1, 0} : Vec2{}, "dragged");
        // Leaving the interface does not hand the finger over to the stick.
        engine::Destroy(&backdrop->transform().parent()->gameObject());
        screen().Move(0, {500, 300 + kReach});
        Frame();
        // The finger keeps the role it got when it came down: one that began on the interface
        // stays without effect, and one that was steering goes on.
        ExpectReads(c.steers ? Vec2{0, 1} : Vec2{}, "off the interface now");
        screen().Release(0, {500, 300 + kReach});
        Frame();
        // The next touch on the floor steers.
        screen().Press(0, {500, 300});
        Frame();
        screen().Move(0, {500, 300 - kReach});
        Frame();
        ExpectReads({0, -1}, "a new touch on the floor");
        screen().Release(0, {500, 300 - kReach});
        Frame();
    }
}

TEST_F(TouchJoystickTest, AFingerThatBecomesTheFirstTouchTakesTheStickFromWhereItIs) {
    screen().Press(1, {200, 200});
    Frame();
    screen().Press(2, {600, 900});
    Frame();
    screen().Release(1, {200, 200});
    Frame();
    // On this frame the first touch is still finger 1, which is just lifting, so the stick is let
    // go before finger 2 can take it.
    EXPECT_FALSE(stick->held());
    Frame();  // finger 2 is the first touch now, without a start of its own
    EXPECT_TRUE(stick->held());
    // The base is placed under the finger at its present position. If it used an older point, the
    // avatar would start with a jerk.
    EXPECT_EQ(stick->basePosition(), (Vec2{600, 900}));
    ExpectReads({}, "taken where it is");
    screen().Move(2, {600 - kReach, 900});
    Frame();
    ExpectReads({-1, 0}, "then steers from there");
}

TEST_F(TouchJoystickTest, AStickWhoseTrackerStopsOrGoesLetsGo) {
    // Switching off comes first, because after the second pass there is no tracker left to switch
    // on again.
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "tracker destroyed" : "tracker switched off");
        tracker->isActive = true;
        screen().Press(0, {500, 700});
        Frame();
        screen().Move(0, {500, 700 + kReach});
        Frame();
        ASSERT_TRUE(stick->held());
        if (destroy)
            engine::Destroy(tracker);
        else
            tracker->isActive = false;
        // Two frames give the stick time to notice that its values have stopped coming.
        Frame();
        Frame();
        EXPECT_FALSE(stick->held());
        ExpectReads({}, "nobody feeds it");
        // Lifts the finger so that the next pass begins with a new press.
        screen().Release(0, {500, 700 + kReach});
        Frame();
    }
}

TEST_F(TouchJoystickTest, AStickFingerComesDownOnTheRestPointHoldsTheValueAndLiftsAtZero) {
    StickFinger finger;
    const Vec2 rest = stick->RestPoint();
    EXPECT_EQ(rest, (Vec2{500, 440}));
    // The first call brings the finger down on the rest point, which reads as zero. The value
    // itself arrives with a later call, once the finger is down and can be dragged.
    finger.Set({0.5f, 0});
    Frame();
    ASSERT_EQ(engine::Platform::touchScreen().touchCount(), 1);
    EXPECT_EQ(engine::Platform::touchScreen().GetTouch(0).position, rest);
    ExpectReads({}, "the frame it came down");
    struct Step {
        Vec2 set;
        Vec2 reads;
    };
    // A value longer than 1 is shortened to the rim in its own direction: {3, 4} has length 5 and
    // reads {0.6, 0.8}.
    for (const Step& s : {Step{{0.5f, 0}, {0.5f, 0}}, Step{{0, -1}, {0, -1}}, Step{{3, 4}, {0.6f, 0.8f}},
                          Step{{-0.2f, 0.1f}, {-0.2f, 0.1f}}}) {
        finger.Set(s.set);
        Frame();
        ExpectReads(s.reads, "held");
    }
    finger.Set({});
    Frame();
    EXPECT_FALSE(stick->held());
    // The lifted touch is still listed on the frame it ends, so the count drops to zero one frame
    // after the stick was let go.
    Frame();
    EXPECT_EQ(engine::Platform::touchScreen().touchCount(), 0);
}

TEST_F(TouchJoystickTest, AStickFingerWaitsWhileThePopupsBackdropCoversTheRestPoint) {
    StickFinger finger;
    engine::GameObject* backdrop = Backdrop(0.7f);
    for (int i = 0; i < 5; ++i) {
        // The finger is set again on each frame, as a game loop would do, so it gets a new chance
        // to come down and must decline it while the panel is there.
        finger.Set({0, 1});
        Frame();
        EXPECT_EQ(engine::Platform::touchScreen().touchCount(), 0) << "no thumb on the backdrop";
    }
    backdrop->SetActive(false);
    // The first round brings the finger down on the freed rest point, the second drags it to the
    // value.
    finger.Set({0, 1});
    Frame();
    finger.Set({0, 1});
    Frame();
    ExpectReads({0, 1}, "down once the popup is gone");
}

TEST_F(TouchJoystickTest, AStickFingerComesDownAgainOnTheStickOfANewScene) {
    StickFinger finger;
    finger.Set({1, 0});
    Frame();
    finger.Set({1, 0});
    Frame();
    ExpectReads({1, 0}, "first scene");
    // The scene goes and a new one brings its own tracker and stick; the finger stays held.
    engine::Destroy(&stick->gameObject());
    Frame();
    engine::GameObject* input = engine::GameObject::Create("TouchInput");
    input->AddComponent<TouchManager>();
    // The fixture's pointer is moved to the new stick, as the old one is gone and the checks below
    // read through this pointer.
    stick = input->AddComponent<TouchJoystick>();
    // Several rounds, because the finger has to come down on the new stick before it can be
    // dragged to its value.
    for (int i = 0; i < 3; ++i) {
        finger.Set({1, 0});
        Frame();
    }
    EXPECT_TRUE(stick->held());
    ExpectReads({1, 0}, "held again on the new stick");
}

TEST_F(TouchJoystickTest, WithoutAnOnScreenStickAStickFingerSetsThePlatformsStickDevice) {
    engine::Destroy(&stick->gameObject());
    Frame();
    StickFinger finger;
    // With no stick on screen to touch, the value goes directly to the platform's joystick, and no
    // touch is made. Setting zero lets that device go, just as it lifts the finger in the other
    // case.
    finger.Set({0, 1});
    Frame();
    EXPECT_EQ(engine::Platform::touchScreen().touchCount(), 0);
    EXPECT_EQ(engine::Platform::joystick().value(), (Vec2{0, 1}));
    finger.Set({});
    Frame();
    EXPECT_FALSE(engine::Platform::joystick().IsHeld());
}

}  // namespace
