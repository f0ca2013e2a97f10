/*
 * Gives the platform tests a common start and end state, a way to step frames and a record of log
 * lines. The engine is reset and the platform installed both before and after each fixture test,
 * so that device state does not pass to the next one.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameStepping.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace platform_test {

// Keeps the log lines of one type that a test produces.
class LogCapture {
public:
    explicit LogCapture(engine::LogType type = engine::LogType::Warning) {
        id_ = engine::Log::AddListener([this, type](const engine::LogMessage& m) {
            if (m.type == type) lines.push_back(m.text);
        });
    }
    ~LogCapture() { engine::Log::RemoveListener(id_); }
    // The registered listener points at this object, so it can be neither copied nor moved.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Contains(const std::string& part) const {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    engine::Log::ListenerId id_ = 0;
};

class PlatformTest : public testing::Test, public test_support::Stepping {
protected:
    void SetUp() override {
        engine::Engine::Get().Reset();
        // Settings() is called here and not in a constructor, where a derived fixture's override
        // could not be reached yet.
        engine::InstallPlatform(Settings());
    }
    void TearDown() override {
        engine::Engine::Get().Reset();
        engine::InstallPlatform();
    }
    virtual engine::PlatformSettings Settings() { return {}; }
    // One frame is 1/60 s, so 15 frames make 0.25 s.
    static void Frame() { engine::Engine::Get().Tick(1.0 / 60); }
};

}  // namespace platform_test
