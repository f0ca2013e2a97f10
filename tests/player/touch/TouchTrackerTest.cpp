/*
 * Drives the touch tracker through a simulated touch screen, one engine tick at a time, and checks
 * the phases, positions, deltas and callbacks that come out. A fixture test puts a finger on the
 * screen, runs frames, then reads the calls its spy recorded or the tracker's own _touch. Input
 * must be set before the frame that is meant to see it. Engine, platform and screen-to-world
 * conversion are shared by the whole process, so the fixture resets them before and after each of
 * its tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedTouchScreen.h"
#include "player/TouchTracker.h"

namespace {

using DovrikTouchManager::TouchInput;
using DovrikTouchManager::TouchManager;
using engine::Vec2;
using Phase = TouchInput::TouchPhase;

// Records every callback in order, with the copy it received.
struct Spy {
    struct Call {
        std::string name;
        TouchInput input;
    };
    std::vector<Call> calls;
    std::vector<engine::ScopedConnection> connections;

    // The callbacks capture this spy's address, so it must stay in place while its connections
    // live. Clearing connections is how a test stops the recording.
    void Listen(TouchManager& m) {
        connections.emplace_back(m.onTouchBegan.Subscribe([this](TouchInput t) {
            calls.push_back({"began", t});
        }));
        connections.emplace_back(m.onTouchMoved.Subscribe([this](TouchInput t) {
            calls.push_back({"moved", t});
        }));
        connections.emplace_back(m.onTouchEnded.Subscribe([this](TouchInput t) {
            calls.push_back({"ended", t});
        }));
        // OnTouch passes no touch, so its entry carries a default input and only its name and
        // place in the order mean something.
        connections.emplace_back(m.OnTouch.Subscribe([this] { calls.push_back({"touch", {}}); }));
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const Call& c : calls) out.push_back(c.name);
        return out;
    }
};

class TouchTrackerTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Get().Reset();
        engine::InstallPlatform();
        // With no conversion installed, world positions equal screen positions, which the lift-off
        // test relies on when it expects (120, 100) for both.
        TouchManager::SetScreenToWorld(nullptr);
        // The game object holds the component; this pointer is good only until that object is
        // destroyed, as one test does.
        manager = engine::GameObject::Create("TouchManager")->AddComponent<TouchManager>();
        spy.Listen(*manager);
    }
    void TearDown() override {
        spy.connections.clear();
        // One test installs a conversion that refers to its own local vector, which is gone by
        // now, so the conversion must not outlive the test.
        TouchManager::SetScreenToWorld(nullptr);
        engine::Engine::Get().Reset();
        engine::InstallPlatform();
    }
    static engine::SimulatedTouchScreen& screen() { return engine::Platform::simulatedTouchScreen(); }
    static void Frame() { engine::Engine::Get().Tick(1.0 / 60); }

    TouchManager* manager = nullptr;
    Spy spy;
};

TEST_F(TouchTrackerTest, AFingerRestingTenFramesGivesOneStartedAndTenMovedCallsWithZeroDeltas) {
    screen().Press(0, {300, 400});
    Frame();
    for (int i = 0; i < 10; ++i) Frame();
    // The press frame gives two calls, began and touch, and the ten resting frames give one moved
    // each: 2 + 10 = 12.
    ASSERT_EQ(spy.calls.size(), 12u);
    EXPECT_EQ(spy.calls[0].name, "began");
    EXPECT_EQ(spy.calls[1].name, "touch");  // after onTouchBegan
    for (std::size_t i = 2; i < spy.calls.size(); ++i) {
        EXPECT_EQ(spy.calls[i].name, "moved");
        EXPECT_EQ(spy.calls[i].input.Phase, Phase::Moved);
        EXPECT_EQ(spy.calls[i].input.DeltaScreenPosition, Vec2{});
        EXPECT_EQ(spy.calls[i].input.DeltaWorldPosition, Vec2{});
        EXPECT_EQ(spy.calls[i].input.ScreenPosition, (Vec2{300, 400}));
    }
}

TEST_F(TouchTrackerTest, TheFirstMovedFrameReportsItsDeltaAgainstTheStartPosition) {
    screen().Press(0, {100, 100});
    Frame();
    screen().Move(0, {130, 90});
    Frame();
    screen().Move(0, {135, 95});
    Frame();
    ASSERT_EQ(spy.Names(), (std::vector<std::string>{"began", "touch", "moved", "moved"}));
    EXPECT_EQ(spy.calls[0].input.FirstScreenPosition, (Vec2{100, 100}));
    // Each delta is taken from the frame before: (130, 90) less the start (100, 100) is (30, -10),
    // then (135, 95) less (130, 90) is (5, 5). The first position stays put throughout.
    EXPECT_EQ(spy.calls[2].input.DeltaScreenPosition, (Vec2{30, -10}));
    EXPECT_EQ(spy.calls[3].input.DeltaScreenPosition, (Vec2{5, 5}));
    EXPECT_EQ(spy.calls[3].input.FirstScreenPosition, (Vec2{100, 100}));
}

TEST_F(TouchTrackerTest, TheEndedFrameKeepsThePositionAndDeltaOfTheLastMovedFrameNotTheLiftOffPoint) {
    screen().Press(0, {100, 100});
    Frame();
    screen().Move(0, {120, 100});
    Frame();
    // Lifted far from the last moved point on purpose, so a tracker that took the lift-off
    // position would report (500, 500) here and a delta of (380, 400) in place of (20, 0).
    screen().Release(0, {500, 500});
    Frame();
    ASSERT_EQ(spy.calls.back().name, "ended");
    const TouchInput& ended = spy.calls.back().input;
    EXPECT_EQ(ended.Phase, Phase::Ended);
    EXPECT_EQ(ended.ScreenPosition, (Vec2{120, 100}));
    EXPECT_EQ(ended.WorldPosition, (Vec2{120, 100}));
    EXPECT_EQ(ended.DeltaScreenPosition, (Vec2{20, 0}));

    // Then NotActive frames, which call nothing and change nothing else.
    std::size_t calls = spy.calls.size();
    // The first of these frames takes the phase from Ended to NotActive, and the second shows that
    // it stays there without a call.
    Frame();
    Frame();
    EXPECT_EQ(spy.calls.size(), calls);
    EXPECT_EQ(manager->_touch.Phase, Phase::NotActive);
    EXPECT_EQ(manager->_touch.ScreenPosition, (Vec2{120, 100}));
    EXPECT_EQ(manager->_touch.FirstScreenPosition, (Vec2{100, 100}));
}

TEST_F(TouchTrackerTest, ACancelledTouchEndsLikeALiftedOne) {
    screen().Press(0, {10, 10});
    Frame();
    screen().Cancel(0);
    Frame();
    // The cancel follows the press frame directly, so no moved call comes between, and the end is
    // not followed by a second touch call.
    EXPECT_EQ(spy.Names(), (std::vector<std::string>{"began", "touch", "ended"}));
}

TEST_F(TouchTrackerTest, WhileInactiveTheStateIsKeptAndNoCallbackRuns) {
    screen().Press(0, {50, 60});
    Frame();
    manager->isActive = false;
    // A copy taken while the phase is still Started. The finger then moves and lifts, so a tracker
    // that kept working would reach Moved or Ended and take (70, 80).
    TouchInput before = manager->_touch;
    std::size_t calls = spy.calls.size();
    screen().Move(0, {70, 80});
    Frame();
    screen().Release(0, {70, 80});
    Frame();
    Frame();
    EXPECT_EQ(spy.calls.size(), calls);
    EXPECT_EQ(manager->_touch.Phase, before.Phase);
    EXPECT_EQ(manager->_touch.ScreenPosition, before.ScreenPosition);
    EXPECT_EQ(manager->_touch.DeltaScreenPosition, before.DeltaScreenPosition);
}

TEST_F(TouchTrackerTest, WithoutListenersEveryFrameStillUpdatesTheState) {
    // Drops the fixture's subscriptions, so the phases below are read from _touch, and the spy
    // must still be empty at the end.
    spy.connections.clear();
    screen().Press(0, {1, 2});
    Frame();
    EXPECT_EQ(manager->_touch.Phase, Phase::Started);
    screen().Move(0, {4, 6});
    Frame();
    EXPECT_EQ(manager->_touch.Phase, Phase::Moved);
    EXPECT_EQ(manager->_touch.DeltaScreenPosition, (Vec2{3, 4}));
    screen().Release(0, {4, 6});
    Frame();
    EXPECT_EQ(manager->_touch.Phase, Phase::Ended);
    Frame();
    EXPECT_EQ(manager->_touch.Phase, Phase::NotActive);
    EXPECT_TRUE(spy.calls.empty());
}

TEST_F(TouchTrackerTest, OnlyTheFirstTouchIsFollowedAndANewTouchStartsFromItsOwnPoint) {
    screen().Press(0, {10, 10});
    Frame();
    // The second finger lands and moves while the first rests, so the tracker must stay at (10,
    // 10) and report the first finger's Moved phase.
    screen().Press(1, {900, 900});
    screen().Move(1, {950, 950});
    Frame();
    EXPECT_EQ(manager->_touch.ScreenPosition, (Vec2{10, 10}));
    EXPECT_EQ(manager->_touch.Phase, Phase::Moved);

    screen().Release(0, {10, 10});
    screen().Release(1, {950, 950});
    // Two frames let the old touch pass through Ended to NotActive, so the next press is a new
    // start whose first position is (200, 300), not the old (10, 10).
    Frame();
    Frame();
    screen().Press(2, {200, 300});
    Frame();
    EXPECT_EQ(manager->_touch.Phase, Phase::Started);
    EXPECT_EQ(manager->_touch.FirstScreenPosition, (Vec2{200, 300}));
    EXPECT_EQ(manager->_touch.ScreenPosition, (Vec2{200, 300}));
}

TEST_F(TouchTrackerTest, WorldPositionsComeFromTheScreenToWorldConversionAtDepthZero) {
    std::vector<engine::Vec3> asked;
    TouchManager::SetScreenToWorld([&asked](engine::Vec3 p) {
        asked.push_back(p);
        // The 7 shows that the returned depth is dropped, since world positions have two parts.
        // Dividing by 100 turns (200, 400) into (2, 4) and (300, 400) into (3, 4), a world delta
        // of (1, 0).
        return engine::Vec3{p.x / 100, p.y / 100, 7};
    });
    screen().Press(0, {200, 400});
    Frame();
    screen().Move(0, {300, 400});
    Frame();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0], (engine::Vec3{200, 400, 0}));
    EXPECT_EQ(manager->_touch.FirstWorldPosition, (Vec2{2, 4}));
    EXPECT_EQ(manager->_touch.WorldPosition, (Vec2{3, 4}));
    EXPECT_EQ(manager->_touch.DeltaWorldPosition, (Vec2{1, 0}));
    EXPECT_EQ(manager->_touch.DeltaScreenPosition, (Vec2{100, 0}));
}

TEST_F(TouchTrackerTest, ASecondTrackerDestroysItselfAndADestroyedOneLeavesTheSlotFree) {
    EXPECT_EQ(TouchManager::Instance.get(), manager);
    engine::GameObject* other = engine::GameObject::Create("SecondTouch");
    // The duplicate can still be subscribed to here, as its removal takes effect by the next
    // frame. After that frame this pointer must not be used; the test asks the game object, which
    // itself survives.
    auto* duplicate = other->AddComponent<TouchManager>();
    Spy duplicateSpy;
    duplicateSpy.Listen(*duplicate);
    screen().Press(0, {1, 1});
    Frame();
    EXPECT_EQ(other->GetComponent<TouchManager>(), nullptr);
    EXPECT_TRUE(duplicateSpy.calls.empty());
    EXPECT_EQ(TouchManager::Instance.get(), manager);

    // Destroying the owner takes the tracker with it and empties the slot after a frame. The
    // replacement then claims the slot as soon as it is added, with no frame in between.
    engine::Destroy(&manager->gameObject());
    Frame();
    EXPECT_FALSE(TouchManager::Instance);
    auto* replacement = engine::GameObject::Create("ThirdTouch")->AddComponent<TouchManager>();
    EXPECT_EQ(TouchManager::Instance.get(), replacement);
}

TEST(TouchTrackerTypes, ScenesCanNameTheTracker) {
    // Registration has to come before the lookup by name, which is what the test then checks
    // against the tracker's static type.
    DovrikTouchManager::RegisterTouchTypes();
    const engine::ComponentType* type = engine::TypeRegistry::Find("TouchManager");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->IsA(TouchManager::StaticType()));
}

}  // namespace
