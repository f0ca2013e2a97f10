#pragma once
// mansion-sim run as a user runs it: its own process, in a folder of the test's own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TempFolder.h"

namespace simtest {

namespace fs = std::filesystem;

using test_support::ReadFile;

struct Outcome {
    int code = -1;
    std::string out, err;
    int ErrLines() const {
        int n = 0;
        for (char c : err) n += c == '\n';
        return n;
    }
};

class SimFolder : public ::testing::Test {
protected:
    // `prefix` goes before the program (an environment or a user change), `args` after it.
    Outcome Run(const std::string& args, const std::string& prefix = "") const {
        const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        std::string cmd =
            prefix + " " + MANSION_SIM_BINARY + " " + args + " >" + out.string() + " 2>" + err.string();
        int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
    }
    // A run on the test's own store and data folder, the content of the source tree.
    std::string Own(const std::string& name = "run") const {
        return "--prefs " + (dir_ / name / "prefs.db").string() + " --data " +
               (dir_ / name / "data").string() + " --content " + MANSION_TEST_CONTENT_DIR;
    }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }

    test_support::TempFolder folder_;
    const fs::path& dir_ = folder_.path();
};

}  // namespace simtest
