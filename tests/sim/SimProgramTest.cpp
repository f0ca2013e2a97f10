// mansion-sim as a user meets it: what it refuses before a run starts, what it prints with
// --quiet, what its log file holds, and what its subcommands say.
#include <regex>
#include <vector>

#include "SimBinary.h"

namespace {

using simtest::fs::path;
namespace fs = simtest::fs;

class StartChecks : public simtest::SimFolder {};

TEST_F(StartChecks, EachUnusablePathIsOneLineWithExitCodeTwoBeforeAnythingRuns) {
    // Valid JSON but an array, so its case is refused for the content and not for a missing file.
    // The temporary stream closes at the semicolon, before the program reads the file.
    std::ofstream(dir_ / "list.json") << "[1, 2]";
    struct Case {
        std::string args;
        std::string error;  // in the one line
        bool storeOpened;   // the check needs the store's answer
    };
    const std::string missing = File("no/such/folder");
    // Each error is matched as the beginning of the message after the program's name, so some
    // cases give only its first words.
    const Case cases[] = {
        {"--remote-config " + File("missing.json"),
         "--remote-config: no such file '" + File("missing.json") + "'", false},
        {"--remote-config " + File("list.json"), "--remote-config: '" + File("list.json") + "': ", false},
        {"--dump-scene " + missing + "/dump.json",
         "--dump-scene: cannot write '" + missing + "/dump.json': the folder '" + missing +
             "' does not exist",
         false},
        {"--events " + missing + "/events.jsonl", "--events: cannot write", false},
        {"--log " + missing + "/run.log", "--log: cannot write", false},
        {"--report " + dir_.string(), "--report: '" + dir_.string() + "' is a folder, not a file", false},
        {"--report-csv " + missing + "/series.csv", "--report-csv: cannot write", false},
        {"--state-log " + missing + "/state.jsonl", "--state-log: cannot write", false},
        {"--input " + File("walk.json"), "--input: no such file", false},
        // An absolute path is a file, named as given.
        {"--scene " + File("scene.json"), "--scene: no scene file '" + File("scene.json") + "'", false},
        {"--scene no_such_scene", "--scene: no scene 'no_such_scene' in", false},
        {"--revenue-url http://127.0.0.1:9",
         "--revenue-url: no impression record is sent while the player's consent is undecided", true},
    };
    for (const Case& c : cases) {
        // Clears the store an earlier case may have opened, so a prefs.db found below was made by
        // this case.
        fs::remove_all(dir_ / "run");
        simtest::Outcome r = Run("--frames 10 " + Own() + " " + c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_EQ(r.ErrLines(), 1) << r.err;
        EXPECT_NE(r.err.find("mansion-sim: " + c.error), std::string::npos) << r.err;
        if (!c.storeOpened) {
            EXPECT_FALSE(fs::exists(dir_ / "run" / "prefs.db")) << "started anyway: " << c.args;
        }
    }
}

TEST_F(StartChecks, TheOutputFilesOfARunThatPassesAreLeftAlone) {
    std::ofstream(dir_ / "kept.log") << "earlier\n";
    simtest::Outcome r = Run("--frames 5 --quiet " + Own() + " --log " + File("kept.log") + " --report-csv " +
                             File("series.csv"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(simtest::ReadFile(dir_ / "kept.log").rfind("earlier\n", 0), 0u) << "the log is appended to";
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find(".mansion-write-check"), std::string::npos)
            << "left behind";
}

// Root writes to any file: the runs are made as another user then. The store's database and
// its frame log are each refused when read-only, since either one loses every frame.
TEST_F(StartChecks, AReadOnlyStoreIsRefusedInOneLineByTheRunAndByPrefsSet) {
    // Stays empty when the test is not run as root; Run then starts the program as the current
    // user.
    std::string asUser;
    if (::geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no setpriv to leave root";
        asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    }
    struct Case {
        const char* store;
        // A suffix added to the store's path: nothing for the database, "-redo" for the frame log,
        // as in logged.db-redo.
        const char* readOnly;  // which of its files
        const char* message;
    };
    const Case cases[] = {
        {"prefs.db", "", "the preference store '"},
        {"logged.db", "-redo", "the preference store's frame log '"},
    };
    // The other user has to be able to enter and write here, so that a refusal comes from the
    // read-only file alone.
    fs::permissions(dir_, fs::perms::all);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        const std::string store = File(c.store);
        const std::string readOnly = store + c.readOnly;
        // Creates the files as the current user, before any is made read-only.
        ASSERT_EQ(Run("prefs set Level int 3 --prefs " + store).code, 0);
        // Files made by root could be closed to the other user, so both are opened first; the
        // frame log is skipped when it does not exist.
        for (const char* suffix : {"", "-redo"})
            if (fs::exists(store + suffix)) fs::permissions(store + suffix, fs::perms::all);
        // Throws if the file is missing, so the second case relies on prefs set having left a
        // frame log.
        fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

        simtest::Outcome run = Run("--frames 10 --prefs " + store + " --data " + File("data") +
                                       " --content " MANSION_TEST_CONTENT_DIR,
                                   asUser);
        EXPECT_EQ(run.code, 2) << run.err;
        EXPECT_EQ(run.ErrLines(), 1) << run.err;
        EXPECT_NE(
            run.err.find("mansion-sim: --prefs: " + std::string(c.message) + readOnly + "' is read-only"),
            std::string::npos)
            << run.err;

        simtest::Outcome set = Run("prefs set Level int 4 --prefs " + store, asUser);
        EXPECT_EQ(set.code, 2) << set.err;
        EXPECT_EQ(set.ErrLines(), 1) << set.err;
        EXPECT_NE(set.err.find("is read-only"), std::string::npos) << set.err;
        // Reading back 3 and not 4 also shows that the refused set changed nothing.
        simtest::Outcome get = Run("prefs get Level --prefs " + store, asUser);
        EXPECT_EQ(get.code, 0) << get.err << "reading a read-only store still works";
        EXPECT_EQ(get.out, "3\n");
    }
}

class Logs : public simtest::SimFolder {};

// With consent given and no remote configuration, the fetch warns; the SDK start-up informs.
TEST_F(Logs, QuietKeepsOnlyWarningsAndErrorsOnTheTerminal) {
    // The loud run comes first to prove that this run has [info] lines to hide. Each run has its
    // own store, so the second does not start from the first one's state.
    simtest::Outcome loud = Run("--consent granted --seconds 5 " + Own("loud"));
    ASSERT_EQ(loud.code, 0) << loud.err;
    ASSERT_NE(loud.err.find("[info] "), std::string::npos) << "the run informs: " << loud.err;
    simtest::Outcome quiet = Run("--consent granted --seconds 5 --quiet " + Own("quiet"));
    ASSERT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "") << "no summary";
    EXPECT_NE(quiet.err.find("[warning] "), std::string::npos) << quiet.err;
    EXPECT_EQ(quiet.err.find("[info] "), std::string::npos) << quiet.err;
}

TEST_F(Logs, EveryLineOfTheLogFileCarriesTheGameTimeAndTheFrame) {
    const std::string log = File("run.log");
    // Five seconds at 0.02 s a frame are 250 frames, and a line from frame 100 has to be stamped
    // 2.000 s.
    ASSERT_EQ(Run("--consent granted --seconds 5 --quiet --dt 0.02 " + Own() + " --log " + log).code, 0);
    std::istringstream lines(simtest::ReadFile(log));
    // After the stamp comes either a level in brackets or two spaces, which lets through lines
    // that carry no level of their own; regex_match demands that the whole line fits.
    static const std::regex stamped(
        R"(^\[(\d+\.\d{3}) s, frame (\d+)\] (\[(info|warning|error|exception)\] |  ).*)");
    std::uint64_t previousFrame = 0, lines_ = 0, later = 0;
    for (std::string line; std::getline(lines, line); ++lines_) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, stamped)) << line;
        const std::uint64_t frame = std::stoull(m[2]);
        EXPECT_GE(frame, previousFrame) << line;
        // Nothing scales the game clock in these seconds: it reads frames times the delta.
        EXPECT_NEAR(std::stod(m[1]), static_cast<double>(frame) * 0.02, 1e-3) << line;
        // Counts lines after frame 0; without them, a stamp stuck at frame 0 would pass the checks
        // above.
        later += frame > 0;
        previousFrame = frame;
    }
    EXPECT_GT(lines_, 2u);
    EXPECT_GT(later, 0u) << "lines from the frames themselves carry their frame";
}

TEST(NotificationsCommand, AnEmptyListingSaysSoBesideAnEmptyOutput) {
    // Nothing here creates this file: a missing one has to count as an empty listing, with exit
    // code 0.
    const std::string file =
        (fs::temp_directory_path() / ("mansion-no-notes-" + std::to_string(::getpid()) + ".json")).string();
    // The order of the redirections matters: standard error takes over the pipe first, then
    // standard output goes to /dev/null. The other way round both would be discarded.
    const std::string cmd =
        std::string(MANSION_SIM_BINARY) + " notifications list --file " + file + " 2>&1 >/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buffer[512] = {};
    std::string said;
    while (std::fgets(buffer, sizeof buffer, p) != nullptr) said += buffer;
    // pclose waits for the program and returns its status, so it comes after the pipe has been
    // read to the end.
    EXPECT_EQ(::pclose(p), 0);
    EXPECT_EQ(said, "notifications: nothing is scheduled in " + file + "\n");
}

}  // namespace
