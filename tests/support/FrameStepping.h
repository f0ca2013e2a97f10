#pragma once
// Stepping the engine in tests: whole frames on the engine's virtual clocks, so a test waits on
// game time, never on the wall clock.
namespace test_support {

inline constexpr double kFrame = 1.0 / 60;  // [seconds]

// `n` frames of `dt` seconds each.
void Frames(int n, double dt = kFrame);
// As many frames of `dt` as make `seconds` (rounded to the nearest frame).
void Seconds(double seconds, double dt = kFrame);

// The same for fixtures, so their tests call Frames() and Seconds() unqualified:
// class MyTest : public ::testing::Test, public test_support::Stepping {...};
struct Stepping {
    static void Frames(int n, double dt = kFrame) { test_support::Frames(n, dt); }
    static void Seconds(double seconds, double dt = kFrame) { test_support::Seconds(seconds, dt); }
};

}  // namespace test_support
