#pragma once
// Runs of mansion-sim in their own processes, each in a fresh folder, as a user starts them.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace reliability {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The exit status of `mansion-sim <args>`, its output in `output` when given.
inline int RunSim(const std::string& args, const fs::path& output = {}) {
    std::string cmd = std::string(MANSION_SIM_BINARY) + " " + args + " >" +
                      (output.empty() ? std::string("/dev/null") : output.string()) + " 2>/dev/null";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SimFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = fs::temp_directory_path() / ("mansion-reliability-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir_);
    }

    // Where a run keeps its store and data: nothing is shared between runs. The revenue server
    // address is a closed port, so no server that happens to run on this machine takes part.
    std::string Isolated(const std::string& run) const {
        return "--quiet --prefs " + (dir_ / run / "prefs.db").string() + " --data " + (dir_ / run / "data").string() +
               " --content " + MANSION_TEST_CONTENT_DIR + " --revenue-url http://127.0.0.1:9";
    }
    fs::path dir_;
};

}  // namespace reliability
