/*
 * Checks the simulator from two sides: in process, by parsing command lines and driving the
 * autoplayer against a hand-built scene, and from outside, by starting the built binary through a
 * shell and judging its exit code, output and files. The in-process tests feed tables of cases to
 * the parser and compare the error text or the parsed result. The process tests share a fixture
 * that gives each test its own folder for stores, data and dumps, so a value passes between two
 * runs only through a file there. In the runs checked here, exit code 0 means success and 2 means
 * the input was refused.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "Autoplayer.h"
#include "FrameStepping.h"
#include "HostSetup.h"
#include "SimOptions.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "establishment/LevelProgress.h"
#include "game/DataManager.h"
#include "game/GameManager.h"

namespace {

namespace fs = std::filesystem;

// The error is a fragment that must occur somewhere in the message, so a case may give just the
// start of a long one. It is read through the pointer and must not be null.
struct OptionCase {
    std::vector<std::string> args;
    const char* error;  // empty: accepted
};

TEST(SimOptions, BadFlagsAreOneLineErrors) {
    // Several pairs sit on both sides of a limit. Sittings of 60 and 30 s last 90 s, which is 5400
    // frames at 60 a second: 5400 is accepted, while 5401 frames last 5401 / 60 = 90.0167 s and
    // are refused. Two sittings have one break and three have two, so three --away values for
    // three sittings are one too many. The long seed is the largest unsigned 64-bit number.
    const OptionCase cases[] = {
        {{"--seconds", "10", "--seed", "7", "--dt", "0.02"}, ""},
        {{"--frames", "100"}, ""},
        {{"--seed", "18446744073709551615"}, ""},
        {{"--fill", "0.5", "--rewarded", "skip", "--ads-mediation", "IS", "--ad-viewer", "host"}, ""},
        {{"--seconds"}, "--seconds needs a value"},
        {{"--seconds", "ten"}, "--seconds: expects a number of seconds >= 0, got 'ten'"},
        {{"--seconds", "-1"}, "--seconds: expects a number"},
        {{"--seconds", "nan"}, "--seconds: expects a number"},
        {{"--frames", "1.5"}, "--frames: expects a whole number"},
        {{"--frames", "0x10"}, "--frames: expects a whole number"},
        {{"--dt", "0"}, "--dt: expects a frame delta"},
        {{"--seed", "x"}, "--seed: expects a whole number"},
        {{"--seconds", "1", "--frames", "2"}, "cannot be used together"},
        {{"--bot", "--input", "walk.json"}, "--bot and --input cannot be used together"},
        {{"--offers", "0.35", "--bot"}, ""},
        {{"--offers", "1"}, ""},
        {{"--offers", "maybe"},
         "--offers: expects accept, decline, ignore or a share between 0 and 1, got 'maybe'"},
        {{"--offers", "1.5"},
         "--offers: expects accept, decline, ignore or a share between 0 and 1, got '1.5'"},
        {{"--offers", "-0.1"}, "--offers: expects accept"},
        {{"--sittings", "600,300.5", "--away", "3600"}, ""},
        {{"--sittings", "60,30,20", "--away", "5,0"}, ""},
        {{"--sittings", "60,30", "--frames", "5400"}, ""},
        {{"--sittings", "60,,30"},
         "--sittings: expects game seconds above 0 separated by commas, got '60,,30'"},
        {{"--sittings", "60,0"}, "--sittings: expects game seconds above 0"},
        {{"--sittings", "ten"}, "--sittings: expects game seconds above 0"},
        {{"--sittings", "60,30", "--frames", "5401"}, "--frames 5401 (90.0167 s) runs longer than the 90 s"},
        {{"--away", "60"}, "--away needs --sittings"},
        {{"--remote-config", "r.json", "--config-fetched"}, ""},
        {{"--config-fetched"}, "--config-fetched needs --remote-config FILE"},
        {{"--remote-config", "http://127.0.0.1:1/r.json", "--config-fetched"},
         "--config-fetched needs --remote-config FILE"},
        {{"--sittings", "60,30", "--away", "-1"}, "--away: expects seconds >= 0"},
        {{"--sittings", "60,30,20", "--away", "1,2,3"},
         "--away: 3 breaks given for the 2 between the 3 sittings"},
        {{"--consent", "yes"}, "--consent: expects granted, denied or undecided, got 'yes'"},
        {{"--attribution", "paid"},
         "--attribution: expects organic, non-organic:SOURCE:CAMPAIGN, none or fail"},
        {{"--fill", "2"}, "--fill: '2' is not a fill rate between 0 and 1"},
        {{"--ads-mediation", "XX"}, "--ads-mediation: 'XX' is not MP or IS"},
        {{"--revenue-url", "ftp://host"}, "--revenue-url: expects an http(s) URL, got 'ftp://host'"},
        {{"--bogus"}, "not expected: --bogus"},
        {{"stray"}, "not expected: stray"},
        {{"prefs"}, "prefs: needs a command: list, get, set or delete"},
        {{"prefs", "set", "Level", "int"}, "prefs set: VALUE is required"},
        {{"prefs", "set", "Level", "long", "7"}, "TYPE: expects int, float or string, got 'long'"},
        {{"notifications", "show"}, "notifications: "},
    };
    for (const OptionCase& c : cases) {
        std::string error;
        // A new parser and a new error string for each case, so that nothing parsed or reported
        // earlier can reach the next one.
        sim::SimCommandLine line;
        bool parsed = line.Parse(c.args, error);
        if (*c.error == '\0') {
            EXPECT_TRUE(parsed) << error;
        } else {
            // The failure text takes the first argument, so a refused case needs at least one.
            EXPECT_FALSE(parsed) << c.args[0];
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            // The message itself must hold no line break, not even at its end.
            EXPECT_EQ(error.find('\n'), std::string::npos);
        }
    }
}

// The bot presses "Next level" on a finished layout only while the next level number is a
// layout not played yet; a level counter at the end of the int32 range has no next one.
TEST(Autoplayer, PressesNextLevelOnlyTowardALayoutNotPlayedYet) {
    struct Case {
        std::int32_t level;
        bool pressed;
    };
    // Two layouts are registered below, at indexes 0 and 1. From level 0 the next number is 1, the
    // second layout, so the bot presses. From level 1 the next number is 2, past the last index,
    // so it does not. The largest int32 has no successor at all.
    const Case cases[] = {{0, true}, {1, false}, {std::numeric_limits<std::int32_t>::max(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Each case starts from a reset game and registers the types again, because the loop
        // builds a whole scene per case within one process.
        host::ResetGame(1);
        host::RegisterAllTypes();
        engine::Platform::Install();
        // The store lives on this pass's stack while PlayerPrefs is handed its address, so it must
        // be taken out again before the pass ends.
        engine::MemoryPreferenceStore prefs;
        engine::PlayerPrefs::SetStore(&prefs);
        // Written before the managers are activated, so the saved level is already in the store
        // when they start.
        prefs.SetInt("Level", c.level);

        engine::GameObject* managers = engine::GameObject::Create("Managers");
        // Kept inactive while the components are added and the level list is filled; activating it
        // earlier would start the managers on an incomplete list.
        managers->SetActive(false);
        managers->AddComponent<game::DataManager>();
        auto* manager = managers->AddComponent<game::GameManager>();
        for (const char* name : {"Layout1", "Layout2"}) {
            engine::GameObject* root = engine::GameObject::Create(name);
            engine::GameObject* next = engine::GameObject::Create("NextLevel", &root->transform());
            next->AddComponent<engine::Button>();
            root->AddComponent<game::LevelProgress>()->nextLevelButton = next;
            // The order of creation sets the level index: Layout1 becomes 0 and Layout2 becomes 1.
            manager->levels.emplace_back(root);
        }
        managers->SetActive(true);
        test_support::Frames(3);  // the empty layout is complete

        sim::Autoplayer bot;
        bot.BeforeFrame(1.0);
        EXPECT_EQ(bot.stats().levelsFinished, c.pressed ? 1 : 0);
        // The sum is evaluated only when a press is expected, so the case with the largest int32
        // never overflows here.
        EXPECT_EQ(prefs.GetInt("Level"), c.pressed ? c.level + 1 : c.level);
        // The engine is reset while the store is still installed, and the store pointer is cleared
        // before `prefs` is destroyed. The checks above are EXPECTs, which do not return, so this
        // cleanup runs after a mismatch too.
        engine::Engine::Get().Reset();
        engine::PlayerPrefs::SetStore(nullptr);
    }
}

TEST(SimOptions, TheLastOfAFlagGivenTwiceCountsAndAdFlagsReachTheSettings) {
    std::string error;
    auto o =
        sim::ParseSimOptions({"--seed", "3", "--seed", "9", "--fill", "0.25", "--ad-viewer", "host"}, error);
    // Must stop the test on failure, since the result is dereferenced right after.
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->seed, 9u);
    // An exact comparison is fine here: 0.25 has an exact binary form.
    EXPECT_EQ(o->adnet.fillRate, 0.25);
    EXPECT_FALSE(o->adnet.autoViewer);
    const std::vector<std::pair<std::string, std::string>> given = {
        {"--seed", "9"}, {"--fill", "0.25"}, {"--ad-viewer", "host"}};
    // The list keeps one entry per flag with its final value: the first --seed 3 leaves no trace,
    // and the order is that of the command line.
    EXPECT_EQ(o->given, given);
}

// The subcommands hand the engine's commands their words; a value that looks like a flag
// stays a value.
TEST(SimOptions, PrefsAndNotificationsBecomeTheEngineCommands) {
    struct Case {
        std::vector<std::string> args;
        sim::SimCommand::Kind kind;
        std::vector<std::string> toolArgs;
        bool writes;
    };
    using Kind = sim::SimCommand::Kind;
    // For prefs, the --prefs option moves to the front wherever it was given, --prefs=p.db is
    // split into two words, and one "--" is put before the command. That "--" is what keeps -5 and
    // --odd values. A "--" typed by the user is consumed, so the --odd case still has just one.
    // Notifications get their words without a separator.
    const Case cases[] = {
        {{"prefs", "list", "--prefs", "p.db"}, Kind::Prefs, {"--prefs", "p.db", "--", "list"}, false},
        {{"prefs", "--prefs", "p.db", "get", "Level"},
         Kind::Prefs,
         {"--prefs", "p.db", "--", "get", "Level"},
         false},
        {{"prefs", "set", "Coin", "int", "-5"}, Kind::Prefs, {"--", "set", "Coin", "int", "-5"}, true},
        {{"prefs", "set", "Name", "string", "--", "--odd"},
         Kind::Prefs,
         {"--", "set", "Name", "string", "--odd"},
         true},
        {{"prefs", "delete", "Level", "--prefs=p.db"},
         Kind::Prefs,
         {"--prefs", "p.db", "--", "delete", "Level"},
         true},
        {{"notifications", "list", "--file", "n.json"},
         Kind::Notifications,
         {"--file", "n.json", "list"},
         false},
        {{"notifications", "cancel-all"}, Kind::Notifications, {"cancel-all"}, false},
    };
    for (const Case& c : cases) {
        sim::SimCommandLine line;
        std::string error;
        // The command is read only after a successful parse, so a refusal ends the test here.
        ASSERT_TRUE(line.Parse(c.args, error)) << error;
        EXPECT_EQ(line.command().kind, c.kind) << c.args[1];
        EXPECT_EQ(line.command().toolArgs, c.toolArgs) << c.args[1];
        EXPECT_EQ(line.command().writesStore, c.writes) << c.args[1];
    }
}

// Runs the binary with its output thrown away and returns its exit code, or -1 when the shell did
// not exit normally. The arguments go through the shell unquoted, so paths in them must not
// contain spaces or shell characters.
int RunBinary(const std::string& args) {
    std::string cmd = std::string(MANSION_SIM_BINARY) + " " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SimRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep apart tests that run at the same time in separate
        // processes.
        dir_ = fs::temp_directory_path() /
               ("mansion-sim-" + std::to_string(::getpid()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was cut short may have left a folder of the same name; it is emptied so that
        // the test starts without an old store.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A whole run in its own process, as a user starts it: class-wide state starts fresh.
    std::string Dump(std::uint64_t seed, const std::string& name) {
        // Data folder, store and dump are all named after `name`, so two calls with different
        // names share no state and can be compared.
        fs::path data = dir_ / name;
        fs::path dump = dir_ / (name + ".json");
        std::string args = "--seconds 30 --quiet --seed " + std::to_string(seed) + " --prefs " +
                           (dir_ / (name + ".db")).string() + " --data " + data.string() + " --content " +
                           MANSION_TEST_CONTENT_DIR + " --dump-scene " + dump.string();
        // ASSERT cannot be used in a function that returns a value. After a failed run the missing
        // dump is read as an empty string, which the caller has to check for.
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
    // Two failed runs would both give an empty text and compare equal, so emptiness is ruled out
    // first.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);

    fs::path golden = fs::path(MANSION_TEST_DATA_DIR) / "golden" / "level_seed1.json";
    // The temporary stream is closed at the end of this statement, so the read below sees the
    // complete new golden file.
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
    // The order matters: this write gives the following `get` a Level to find in the same store.
    EXPECT_EQ(RunBinary("prefs set Level int 7 " + prefs), 0);
    EXPECT_EQ(RunBinary("prefs get Level " + prefs), 0);
    EXPECT_EQ(RunBinary("prefs set Level int seven " + prefs), 2);
}

// What the program prints and its exit code; a hang guard of 30 s (a FIFO would block a reader
// that opens it the ordinary way until a writer comes, which here is never).
std::pair<int, std::string> RunCapturing(const std::string& args) {
    // Standard error is joined to standard output, so both are captured. When the time limit
    // strikes, `timeout` exits with 124, which no caller here mistakes for a refusal with 2.
    std::string cmd = "timeout 30 " + std::string(MANSION_SIM_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    // A line longer than the buffer arrives in several pieces, which are appended in order, so
    // nothing is cut off.
    char buffer[4096];
    while (p != nullptr && fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
    // pclose waits for the command and returns its status, in the same encoding as system().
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
        // The inner scope closes the stream, so the whole file is on disk before the program opens
        // it. It holds 17 * 1048576 + 2 = 17825794 bytes, above the limit of 16777216, and is a
        // valid empty JSON array, so only its size can be the reason for refusal.
        std::ofstream out(huge);
        out << "[" << std::string(17u << 20, ' ') << "]";
    }
    struct Case {
        fs::path input;
        std::string says;
    };
    const Case cases[] = {
        {fifo, "not a regular file"},
        {folder, "is a folder"},
        {huge, "more than the limit of 16777216"},
    };
    std::string run = "--frames 1 --prefs " + (dir_ / "p.db").string() + " --data " + dir_.string() +
                      " --content " MANSION_TEST_CONTENT_DIR " --input ";
    for (const Case& c : cases) {
        auto [code, out] = RunCapturing(run + c.input.string());
        EXPECT_EQ(code, 2) << c.input << ": " << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_NE(out.find(c.input.string()), std::string::npos) << "names the file: " << out;
        // Exactly one line break over both output streams: the refusal is all that the program
        // prints.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
}

TEST_F(SimRun, LevelWrittenThroughTheCommandIsWhatTheGameReads) {
    std::string prefs = "--prefs " + (dir_ / "p.db").string();
    // One process writes the value and another lists it, so it has to pass through the database
    // file.
    ASSERT_EQ(RunBinary("prefs set Level int 4 " + prefs), 0);
    std::string out = (dir_ / "out.txt").string();
    // Built by hand because RunBinary discards the output that is to be read here.
    std::string cmd = std::string(MANSION_SIM_BINARY) + " prefs list " + prefs + " > " + out;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    // The store was new, so Level is its first line: key, type and value separated by tabs.
    EXPECT_EQ(line, "Level\tint\t4");
}

}  // namespace
