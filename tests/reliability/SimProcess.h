#pragma once
// Runs of mansion-sim in their own processes, each in a fresh folder, as a user starts them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TempFolder.h"

namespace reliability {

namespace fs = std::filesystem;

using test_support::ReadFile;

// The exit status of `mansion-sim <args>`, its output in `output` when given.
inline int RunSim(const std::string& args, const fs::path& output = {}) {
    std::string cmd = std::string(MANSION_SIM_BINARY) + " " + args + " >" +
                      (output.empty() ? std::string("/dev/null") : output.string()) + " 2>/dev/null";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SimFolder : public ::testing::Test {
protected:
    // A failed run's files stay for a look.
    void TearDown() override {
        if (HasFailure()) folder_.Keep();
    }

    // Where a run keeps its store and data: nothing is shared between runs. The revenue server
    // address is a closed port, so no server that happens to run on this machine takes part.
    std::string Isolated(const std::string& run) const {
        return "--quiet --prefs " + (dir_ / run / "prefs.db").string() + " --data " +
               (dir_ / run / "data").string() + " --content " + MANSION_TEST_CONTENT_DIR +
               " --revenue-url http://127.0.0.1:9";
    }
    test_support::TempFolder folder_;
    const fs::path& dir_ = folder_.path();
};

}  // namespace reliability
