/*
 * Gives render tests a clean engine and screen before and after each test, and collects logged
 * errors in a list that a test can check.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameStepping.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Screen.h"

namespace engine::testing {

class RenderTest : public ::testing::Test, public test_support::Stepping {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        Screen::Reset();
        // The callback captures this, so it has to be removed before the fixture is destroyed.
        listener_ = Log::AddListener([this](const LogMessage& m) {
            if (m.type == LogType::Error) errors.push_back(m.text);
        });
    }
    void TearDown() override {
        // Goes first, so errors logged during the resets below are not collected.
        Log::RemoveListener(listener_);
        Engine::Get().Reset();
        Screen::Reset();
    }

    std::vector<std::string> errors;

private:
    Log::ListenerId listener_ = 0;
};

inline void ExpectNear(Vec3 a, Vec3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace engine::testing
