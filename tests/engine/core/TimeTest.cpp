/*
 * Measures how the engine's game clock, real clock and fixed steps advance over frames of a chosen
 * length. A component in the scene samples the delta time and the fixed-step flag from inside its
 * own updates, and the tests compare those samples with differences of the global clocks. A test
 * that uses the component runs one frame before it takes its baselines, because that frame starts
 * the component.
 */
#include <gmock/gmock.h>

#include "CoreTestSupport.h"

namespace coretest {
namespace {

using engine::Time;

// Samples the clocks where game code reads them.
class ClockReader : public engine::Component {
    MANSION_COMPONENT(ClockReader, engine::Component)

public:
    void FixedUpdate() override {
        ++fixedSteps;
        fixedDelta = Time::deltaTime();
        inFixed = Time::inFixedTimeStep();
    }
    void Update() override {
        frameDelta = Time::deltaTime();
        inFixedDuringUpdate = Time::inFixedTimeStep();
    }
    int fixedSteps = 0;
    float fixedDelta = 0, frameDelta = 0;
    // These start at the opposite of the expected values, so a check fails if the update that
    // should overwrite them did not run.
    bool inFixed = false, inFixedDuringUpdate = true;
};

using ClockTest = CoreTest;

class TimeScaleCase : public CoreTest, public ::testing::WithParamInterface<float> {};

TEST_P(TimeScaleCase, GameClockAndFixedStepsFollowTheScaleAndTheRealClockDoesNot) {
    float scale = GetParam();
    auto* r = engine::GameObject::Create("clock")->AddComponent<ClockReader>();
    Frame();  // starts the reader
    r->fixedSteps = 0;
    double game0 = Time::time(), real0 = Time::unscaledTime();
    Time::SetTimeScale(scale);
    Frames(60);
    EXPECT_NEAR(Time::time() - game0, scale * 1.0, 1e-6);
    EXPECT_NEAR(Time::unscaledTime() - real0, 1.0, 1e-6);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0 / 60, 1e-7);
    EXPECT_NEAR(r->frameDelta, scale / 60, 1e-6);
    // At scale 0.5 the 60 frames make 0.5 s of game time, so about 25 steps; the tolerance covers
    // a step on either side of a frame boundary.
    EXPECT_NEAR(r->fixedSteps, scale * 50, 1) << "0.02 s of game time per step";
    if (r->fixedSteps > 0) {
        EXPECT_FLOAT_EQ(r->fixedDelta, Time::kFixedDeltaTime);
        EXPECT_TRUE(r->inFixed);
    }
    EXPECT_FALSE(r->inFixedDuringUpdate);
}

INSTANTIATE_TEST_SUITE_P(Scales, TimeScaleCase, ::testing::Values(1.0f, 0.5f, 2.0f, 0.0f));

TEST_F(ClockTest, LongStallCountsAsAtMostAThirdOfASecondOfGameTime) {
    auto* r = engine::GameObject::Create("clock")->AddComponent<ClockReader>();
    Frame();
    r->fixedSteps = 0;
    double game0 = Time::time(), real0 = Time::unscaledTime();
    Frame(5.0);
    EXPECT_NEAR(Time::time() - game0, Time::kMaximumDeltaTime, 1e-6);
    EXPECT_NEAR(Time::unscaledTime() - real0, 5.0, 1e-9);
    // A third of a second holds 16.67 steps of 0.02 s, so the remainder already gathered decides
    // between 16 and 17.
    EXPECT_LE(r->fixedSteps, 17);
    EXPECT_GE(r->fixedSteps, 16);
}

TEST_F(ClockTest, NegativeTimeScaleIsClampedToZero) {
    Time::SetTimeScale(-3);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Frame();
    EXPECT_EQ(Time::time(), 0.0);
    EXPECT_EQ(Time::frameCount(), 1u);
}

}  // namespace
}  // namespace coretest
