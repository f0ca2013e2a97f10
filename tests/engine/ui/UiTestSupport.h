/*
 * Gives each UI test a freshly reset engine and screen, and gathers the text of error-level log
 * messages in `errors`.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Screen.h"

namespace engine::testing {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        Screen::Reset();
        listener_ = Log::AddListener([this](const LogMessage& m) {
            if (m.type == LogType::Error) errors.push_back(m.text);
        });
    }
    void TearDown() override {
        // The listener captures `this`, so it must be gone before the fixture is destroyed.
        Log::RemoveListener(listener_);
        Engine::Get().Reset();
        Screen::Reset();
    }

    std::vector<std::string> errors;

private:
    Log::ListenerId listener_ = 0;
};

}  // namespace engine::testing
