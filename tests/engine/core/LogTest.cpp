/*
 * Drives the log through a game clock set by hand and compares the whole file with the expected
 * lines, so a missing stamp, a stray line or a changed order fails.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;

// A line found by a search in the log file says when it was written, the second line of a
// message and a stack trace's lines too.
TEST(LogFile, EveryLineCarriesTheGameTimeAndFrameItWasWrittenAt) {
    // The process id in the name keeps test runs going on side by side from writing to one file.
    const fs::path file = fs::temp_directory_path() / ("mansion-log-" + std::to_string(::getpid()) + ".txt");
    fs::remove(file);
    engine::Log::SetStderrEnabled(false);
    ASSERT_TRUE(engine::Log::SetFile(file.string()));
    engine::Log::SetGameClock(0, 0);
    engine::Log::Info("before the first frame");
    engine::Log::SetGameClock(12.35, 741);
    engine::Log::Exception("it broke\nwhile paying", "at Upgradable::PayFee\nat PlayerController::Update");
    engine::Log::SetGameClock(1234.5678, 74074);
    engine::Log::Warning("later");
    engine::Log::SetFile("");
    engine::Log::SetStderrEnabled(true);

    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Seconds are rounded to three decimals, so 1234.5678 becomes 1234.568. The exception's four
    // lines share one stamp; the first alone has the tag, the others a two-space indent.
    const std::vector<std::string> expected = {
        "[0.000 s, frame 0] [info] before the first frame",
        "[12.350 s, frame 741] [exception] it broke",
        "[12.350 s, frame 741]   while paying",
        "[12.350 s, frame 741]   at Upgradable::PayFee",
        "[12.350 s, frame 741]   at PlayerController::Update",
        "[1234.568 s, frame 74074] [warning] later",
    };
    EXPECT_EQ(lines, expected);
    fs::remove(file);
}

}  // namespace
