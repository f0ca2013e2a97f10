/*
 * Checks how input set by the host becomes the state that game code reads. The host side takes
 * events as they come, while the reading side shows a snapshot that changes only when a frame
 * starts, so tests feed events, step a frame and then read. A finger has one phase per frame, and
 * an ended or cancelled one stays listed for one frame before it disappears. The joystick follows
 * the same frame rule.
 */
#include <thread>

#include "PlatformTestSupport.h"
#include "engine/core/Time.h"
#include "engine/platform/SimulatedJoystick.h"
#include "engine/platform/SimulatedTouchScreen.h"

namespace {

using engine::TouchPhase;
using engine::Vec2;
using platform_test::LogCapture;

class TouchScreenTest : public platform_test::PlatformTest {
protected:
    static engine::SimulatedTouchScreen& host() { return engine::Platform::simulatedTouchScreen(); }
    static const engine::ITouchScreen& screen() { return engine::Platform::touchScreen(); }

    // Keeps the list order, so one comparison checks how many touches there are as well as the
    // phase of each.
    std::vector<TouchPhase> Phases() const {
        std::vector<TouchPhase> out;
        for (const engine::Touch& t : screen().touches()) out.push_back(t.phase);
        return out;
    }
};

TEST_F(TouchScreenTest, AFingerGoesThroughBeganMovedStationaryAndEndedOneFrameEach) {
    host().Press(3, {100, 200});
    Frame();
    ASSERT_EQ(screen().touchCount(), 1);
    EXPECT_EQ(screen().GetTouch(0).fingerId, 3);
    EXPECT_EQ(screen().GetTouch(0).phase, TouchPhase::Began);
    // A new touch has no earlier position to measure from, so its delta is zero.
    EXPECT_EQ(screen().GetTouch(0).deltaPosition, Vec2{});

    host().Move(3, {110, 190});
    host().Move(3, {130, 180});  // moves within a frame add up
    Frame();
    EXPECT_EQ(screen().GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(screen().GetTouch(0).position, (Vec2{130, 180}));
    // Measured from the last frame's (100, 200) to the final (130, 180); the stop at (110, 190) is
    // never seen.
    EXPECT_EQ(screen().GetTouch(0).deltaPosition, (Vec2{30, -20}));

    // A finger that is down but had no event is Stationary, not gone.
    Frame();
    EXPECT_EQ(screen().GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(screen().GetTouch(0).deltaPosition, Vec2{});

    // A release brings its own position, so x still goes from 130 to 135 in the Ended frame.
    host().Release(3, {135, 180});
    Frame();
    EXPECT_EQ(screen().GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(screen().GetTouch(0).position, (Vec2{135, 180}));
    Frame();
    EXPECT_EQ(screen().touchCount(), 0);
}

TEST_F(TouchScreenTest, ATapShorterThanAFrameStillGivesABeganAndAnEndedFrame) {
    host().Press(0, {5, 5});
    // Both events come before the same frame, so the release is held for the next one. Otherwise
    // game code that waits for Began would miss the tap.
    host().Release(0, {5, 5});
    Frame();
    EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Began});
    Frame();
    EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Ended});
    Frame();
    EXPECT_TRUE(Phases().empty());
}

TEST_F(TouchScreenTest, TouchesAreListedInTheOrderTheyBeganAndTheNextMovesUpWhenTheFirstLifts) {
    // Finger 7 goes first, so that order of arrival and order of id disagree.
    host().Press(7, {1, 1});
    Frame();
    host().Press(2, {2, 2});
    Frame();
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Stationary, TouchPhase::Began}));
    EXPECT_EQ(screen().GetTouch(0).fingerId, 7);
    // The cancelled touch keeps index 0 for one more frame, and only then does finger 2 move up.
    // Code that follows a touch over several frames must go by fingerId, not by index.
    host().Cancel(7);
    Frame();
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Canceled, TouchPhase::Stationary}));
    Frame();
    ASSERT_EQ(screen().touchCount(), 1);
    EXPECT_EQ(screen().GetTouch(0).fingerId, 2);
}

TEST_F(TouchScreenTest, CancelAllEndsEveryFingerThatIsDown) {
    host().Press(1, {1, 1});
    host().Press(2, {2, 2});
    Frame();
    host().CancelAll();
    Frame();
    EXPECT_EQ(Phases(), (std::vector<TouchPhase>{TouchPhase::Canceled, TouchPhase::Canceled}));
}

TEST_F(TouchScreenTest, TheSnapshotIsStampedWithItsFrameAndEventsFromOtherThreadsWaitForIt) {
    std::thread input([] { host().Press(1, {4, 4}); });
    input.join();
    // The press is queued, but the snapshot is still the old one.
    EXPECT_EQ(screen().touchCount(), 0);
    Frame();
    // The stamp lets a reader tell whether the snapshot belongs to the current frame.
    EXPECT_EQ(screen().frame(), engine::Time::frameCount());
    EXPECT_EQ(screen().touchCount(), 1);
}

TEST_F(TouchScreenTest, EventsForAFingerThatIsNotDownAreWarnedAboutAndIgnored) {
    LogCapture warnings;
    host().Move(9, {1, 1});
    host().Release(9, {1, 1});
    Frame();
    EXPECT_EQ(screen().touchCount(), 0);
    // One warning for each of the two ignored events.
    EXPECT_EQ(warnings.lines.size(), 2u);
    EXPECT_TRUE(warnings.Contains("finger 9"));
}

TEST_F(TouchScreenTest, TheJoystickClampsItsMagnitudeHonoursItsDeadZoneAndChangesOnlyAtFrameStart) {
    engine::SimulatedJoystick& stick = engine::Platform::simulatedJoystick();
    const engine::IVirtualJoystick& joystick = engine::Platform::joystick();
    // The length is 5, so it is cut to 1 and the direction kept: (3/5, 4/5) = (0.6, 0.8).
    stick.Set({3, 4});
    EXPECT_FALSE(joystick.IsHeld());
    Frame();
    EXPECT_FLOAT_EQ(joystick.magnitude(), 1.0f);
    EXPECT_FLOAT_EQ(joystick.direction().x, 0.6f);
    EXPECT_FLOAT_EQ(joystick.direction().y, 0.8f);

    stick.SetDeadZone(0.1f);
    // 0.05 is inside the dead zone of 0.1, so it counts as not held and has no direction.
    stick.Set({0.05f, 0});
    Frame();
    EXPECT_FALSE(joystick.IsHeld());
    EXPECT_EQ(joystick.direction(), Vec2{});
    // Outside the dead zone the value passes as given: -0.5 is not rescaled to make up for the
    // zone.
    stick.Set({0, -0.5f});
    Frame();
    EXPECT_FLOAT_EQ(joystick.value().y, -0.5f);
    stick.Release();
    Frame();
    EXPECT_EQ(joystick.value(), Vec2{});
}

}  // namespace
