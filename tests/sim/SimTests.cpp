#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SimOptions.h"

namespace {

namespace fs = std::filesystem;

struct OptionCase {
    std::vector<std::string> args;
    const char* error;  // empty: accepted
};

TEST(SimOptions, BadFlagsAreOneLineErrors) {
    const OptionCase cases[] = {
        {{"--seconds", "10", "--seed", "7", "--dt", "0.02"}, ""},
        {{"--frames", "100"}, ""},
        {{"--seconds"}, "--seconds needs a value"},
        {{"--seconds", "ten"}, "--seconds expects a number"},
        {{"--seconds", "-1"}, "--seconds expects a number"},
        {{"--frames", "1.5"}, "--frames expects a whole number"},
        {{"--dt", "0"}, "--dt expects a frame delta"},
        {{"--seed", "x"}, "--seed expects a whole number"},
        {{"--seconds", "1", "--frames", "2"}, "cannot be used together"},
        {{"--bogus"}, "unknown option '--bogus'"},
    };
    for (const OptionCase& c : cases) {
        std::string error;
        auto parsed = sim::ParseSimOptions(c.args, error);
        if (*c.error == '\0') {
            EXPECT_TRUE(parsed.has_value()) << error;
        } else {
            EXPECT_FALSE(parsed.has_value()) << c.args[0];
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos);
        }
    }
}

int RunBinary(const std::string& args) {
    std::string cmd = std::string(MANSION_SIM_BINARY) + " " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SimRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("mansion-sim-" + std::to_string(::getpid()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A whole run in its own process, as a user starts it: class-wide state starts fresh.
    std::string Dump(std::uint64_t seed, const std::string& name) {
        fs::path data = dir_ / name;
        fs::path dump = dir_ / (name + ".json");
        std::string args = "--seconds 30 --quiet --seed " + std::to_string(seed) + " --prefs " +
                           (dir_ / (name + ".db")).string() + " --data " + data.string() + " --content " +
                           MANSION_TEST_CONTENT_DIR + " --dump-scene " + dump.string();
        EXPECT_EQ(RunBinary(args), 0) << args;
        std::ifstream in(dump);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir_;
};

TEST_F(SimRun, TheSameSeedGivesTheSameDumpAsTheGoldenRun) {
    std::string first = Dump(1, "a");
    std::string second = Dump(1, "b");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);

    fs::path golden = fs::path(MANSION_TEST_DATA_DIR) / "golden" / "level_seed1.json";
    if (std::getenv("MANSION_UPDATE_GOLDEN") != nullptr) std::ofstream(golden) << first;
    std::ifstream in(golden);
    ASSERT_TRUE(in) << "missing " << golden << " (run with MANSION_UPDATE_GOLDEN=1 to write it)";
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(first, ss.str()) << "the run changed; if on purpose, rerun with MANSION_UPDATE_GOLDEN=1";
}

TEST_F(SimRun, ExitCodesOfTheProgram) {
    std::string prefs = "--prefs " + (dir_ / "p.db").string();
    std::string run = prefs + " --data " + dir_.string() + " --content " MANSION_TEST_CONTENT_DIR;
    EXPECT_EQ(RunBinary("--frames 10 --quiet " + run), 0);
    EXPECT_EQ(RunBinary("--frames x " + run), 2);
    EXPECT_EQ(RunBinary("--scene no_such_scene --frames 1 " + run), 2);
    EXPECT_EQ(RunBinary("--frames 1 --content /no/such/dir"), 2);
    EXPECT_EQ(RunBinary("prefs set Level int 7 " + prefs), 0);
    EXPECT_EQ(RunBinary("prefs get Level " + prefs), 0);
    EXPECT_EQ(RunBinary("prefs set Level int seven " + prefs), 2);
}

// What the program prints and its exit code; a hang guard of 30 s (a FIFO would block a reader
// that opens it the ordinary way until a writer comes, which here is never).
std::pair<int, std::string> RunCapturing(const std::string& args) {
    std::string cmd = "timeout 30 " + std::string(MANSION_SIM_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (p != nullptr && fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
    int status = p != nullptr ? pclose(p) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST_F(SimRun, AnInputThatIsNotARegularFileOrTooLargeIsRefusedWithOneLine) {
    fs::path fifo = dir_ / "input.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::path folder = dir_ / "input.d";
    fs::create_directories(folder);
    fs::path huge = dir_ / "huge.json";
    {
        std::ofstream out(huge);
        out << "[" << std::string(17u << 20, ' ') << "]";
    }
    struct Case {
        fs::path input;
        std::string says;
    };
    const Case cases[] = {
        {fifo, "not a regular file"},
        {folder, "not a regular file"},
        {huge, "more than the limit of 16777216"},
    };
    std::string run = "--frames 1 --prefs " + (dir_ / "p.db").string() + " --data " + dir_.string() +
                      " --content " MANSION_TEST_CONTENT_DIR " --input ";
    for (const Case& c : cases) {
        auto [code, out] = RunCapturing(run + c.input.string());
        EXPECT_EQ(code, 2) << c.input << ": " << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_NE(out.find(c.input.string()), std::string::npos) << "names the file: " << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
}

TEST_F(SimRun, LevelWrittenThroughTheCommandIsWhatTheGameReads) {
    std::string prefs = "--prefs " + (dir_ / "p.db").string();
    ASSERT_EQ(RunBinary("prefs set Level int 4 " + prefs), 0);
    std::string out = (dir_ / "out.txt").string();
    std::string cmd = std::string(MANSION_SIM_BINARY) + " prefs list " + prefs + " > " + out;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "Level\tint\t4");
}

}  // namespace
