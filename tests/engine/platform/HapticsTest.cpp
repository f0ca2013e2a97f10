/*
 * Checks what the simulated haptics device records for each kind of call and when it stays silent.
 * Calls go in either through the engine's haptics interface, as game code makes them, or straight
 * to the simulated device, and results are read back from its played() list in call order. The
 * switches for active, supported and controller connected are set before the calls they should
 * affect. Continuous haptics also need frames to run, since stepping frames moves the clock that
 * ends them.
 */
#include <functional>

#include "PlatformTestSupport.h"
#include "engine/platform/SimulatedHaptics.h"

namespace {

using engine::HapticKind;
using engine::HapticType;
using engine::SimulatedHaptics;

class HapticsTest : public platform_test::PlatformTest {
protected:
    // The concrete device, for its switches and its record. Platform::haptics() leads to the same
    // object until a host installs its own.
    static SimulatedHaptics& haptics() { return engine::Platform::simulatedHaptics(); }
};

TEST_F(HapticsTest, GameCodeReachesTheSimulatedDeviceWhichRecordsEachPlayback) {
    engine::IHaptics& device = engine::Platform::haptics();
    device.Play(HapticType::Selection);
    device.Play(HapticType::HeavyImpact, {.fallbackToVibration = false, .rumble = false});
    device.PlayTransient(1.5f, 0.25f);
    device.Vibrate();
    // Fatal, because the lines below index entries 0 to 3.
    ASSERT_EQ(haptics().played().size(), 4u);
    EXPECT_EQ(haptics().played()[0].kind, HapticKind::OneShot);
    EXPECT_EQ(haptics().played()[0].type, HapticType::Selection);
    EXPECT_EQ(haptics().played()[1].type, HapticType::HeavyImpact);
    EXPECT_EQ(haptics().played()[2].kind, HapticKind::Transient);
    EXPECT_FLOAT_EQ(haptics().played()[2].amplitude, 1.0f);  // clamped
    EXPECT_FLOAT_EQ(haptics().played()[2].frequency, 0.25f);
    EXPECT_EQ(haptics().played()[3].kind, HapticKind::Vibration);
}

TEST_F(HapticsTest, SwitchedOffEveryKindOfHapticIsSilent) {
    // Each call carries a name so that a failure inside the loop says which one was not silent.
    const std::vector<std::pair<const char*, std::function<void(engine::IHaptics&)>>> calls{
        {"one-shot", [](engine::IHaptics& h) { h.Play(HapticType::Selection); }},
        {"impact", [](engine::IHaptics& h) { h.Play(HapticType::LightImpact); }},
        {"vibrate", [](engine::IHaptics& h) { h.Vibrate(); }},
        {"transient", [](engine::IHaptics& h) { h.PlayTransient(0.5f, 0.5f); }},
        {"continuous", [](engine::IHaptics& h) { h.StartContinuous(0.5f, 0.5f, 1.0f); }},
    };
    // Nothing is running yet, so switching off records no ContinuousStop and the list can stay
    // empty through the whole loop.
    haptics().SetActive(false);
    for (const auto& [name, call] : calls) {
        call(engine::Platform::haptics());
        EXPECT_TRUE(haptics().played().empty()) << name;
        EXPECT_FALSE(haptics().IsContinuousPlaying()) << name;
    }
    // Silenced calls are lost, not held back: once switched on again, the record holds just the
    // one new call.
    haptics().SetActive(true);
    haptics().Play(HapticType::Selection);
    EXPECT_EQ(haptics().played().size(), 1u);
}

TEST_F(HapticsTest, WithoutAHapticsEngineOnlyCallsThatAllowTheFallbackVibrate) {
    haptics().SetSupported(false);
    haptics().Play(HapticType::Success, {.fallbackToVibration = false});
    haptics().StartContinuous(1, 1, 1, {.fallbackToVibration = false});
    EXPECT_TRUE(haptics().played().empty());
    // The default options allow the fallback, so the same type is now recorded, as a Vibration
    // instead of a OneShot.
    haptics().Play(HapticType::Success);
    ASSERT_EQ(haptics().played().size(), 1u);
    EXPECT_EQ(haptics().played()[0].kind, HapticKind::Vibration);
}

TEST_F(HapticsTest, RumbleNeedsAConnectedControllerAndTheCallersConsent) {
    // Three plays cover no controller, a controller with rumble refused, and a controller with
    // default options. Only the third rumbles, yet all three are recorded: rumble is an extra and
    // does not decide whether the haptic plays.
    haptics().Play(HapticType::Warning);
    haptics().SetControllerConnected(true);
    haptics().Play(HapticType::Warning, {.rumble = false});
    haptics().Play(HapticType::Warning);
    ASSERT_EQ(haptics().played().size(), 3u);
    EXPECT_FALSE(haptics().played()[0].rumbled);
    EXPECT_FALSE(haptics().played()[1].rumbled);
    EXPECT_TRUE(haptics().played()[2].rumbled);
}

TEST_F(HapticsTest, AContinuousHapticRunsForItsDurationOnTheRealClock) {
    haptics().StartContinuous(0.8f, 0.3f, 0.5f);
    haptics().UpdateContinuous(0.2f, 0.9f);
    // At 1/60 s a frame, 29 frames stop just short of the 0.5 s duration and 31 frames (0.517 s)
    // are just past it. Frame 30 lands on the limit itself, where rounding could decide, so
    // nothing is checked there.
    Frames(29);  // 0.483 s
    EXPECT_TRUE(haptics().IsContinuousPlaying());
    Frames(2);
    EXPECT_FALSE(haptics().IsContinuousPlaying());
    haptics().UpdateContinuous(1, 1);  // nothing left to update
    // The start and the first update only: running out adds no ContinuousStop, and the late update
    // is not recorded.
    ASSERT_EQ(haptics().played().size(), 2u);
    EXPECT_EQ(haptics().played()[0].kind, HapticKind::ContinuousStart);
    EXPECT_FLOAT_EQ(haptics().played()[0].duration, 0.5f);
    EXPECT_EQ(haptics().played()[1].kind, HapticKind::ContinuousUpdate);
    EXPECT_FLOAT_EQ(haptics().played()[1].amplitude, 0.2f);
}

TEST_F(HapticsTest, SwitchingOffStopsARunningContinuousHaptic) {
    haptics().StartContinuous(1, 1, 10);
    // No frame has run of the 10 s, so the stop can only come from this call. Unlike running out,
    // it is recorded.
    haptics().SetActive(false);
    EXPECT_FALSE(haptics().IsContinuousPlaying());
    EXPECT_EQ(haptics().played().back().kind, HapticKind::ContinuousStop);
}

class CountingHaptics final : public engine::IHaptics {
public:
    void SetActive(bool a) override { active = a; }
    bool IsActive() const override { return active; }
    bool IsSupported() const override { return true; }
    // Has no default for the options. Callers go through IHaptics, and default arguments come from
    // the static type used for the call.
    void Play(HapticType, engine::HapticOptions) override { ++plays; }
    void Vibrate() override {}
    void PlayTransient(float, float, engine::HapticOptions) override {}
    void StartContinuous(float, float, float, engine::HapticOptions) override {}
    void UpdateContinuous(float, float, engine::HapticOptions) override {}
    void StopContinuous() override {}
    bool IsContinuousPlaying() const override { return false; }
    bool active = true;
    int plays = 0;
};

TEST_F(HapticsTest, AHostsOwnHapticsReplaceTheSimulatedOnesUntilCleared) {
    auto own = std::make_unique<CountingHaptics>();
    // Ownership moves to the platform on the next line, so the count is read through this pointer,
    // and only while the device is still installed.
    CountingHaptics* raw = own.get();
    engine::Platform::SetHaptics(std::move(own));
    engine::Platform::haptics().Play(HapticType::Selection);
    EXPECT_EQ(raw->plays, 1);
    EXPECT_TRUE(haptics().played().empty());
    // Null puts the simulated device back. Its record was empty until now, so the next play makes
    // it one entry.
    engine::Platform::SetHaptics(nullptr);
    engine::Platform::haptics().Play(HapticType::Selection);
    EXPECT_EQ(haptics().played().size(), 1u);
}

}  // namespace
