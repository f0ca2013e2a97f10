// Several connections writing one store: frames reach the log one after another, whichever
// process or connection writes them, and a fold by one lands between another's frames without
// losing or reordering any of them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "PrefsTestSupport.h"
#include "engine/prefs/RedoLog.h"
#include "engine/prefs/SqlitePreferenceStore.h"

namespace {

using engine::PreferenceChanges;
using engine::PreferenceEntry;
using engine::PreferenceValue;
using engine::RedoLog;
using engine::SqlitePreferenceStore;

constexpr int kFrames = 300;  // per writer; both together stay below the log's folding length

struct Writer {
    const char* name;
    int saveEvery;  // frames; 0: never
};

// Every frame writes a key of its own, so a frame lost or overwritten by the other writer's
// shows as a missing key. Leaves without closing, as a killed process would: what the log
// holds then is exactly what the frames appended.
[[noreturn]] void RunWriter(const std::string& path, int startFd, const Writer& writer) {
    SqlitePreferenceStore store;
    // Long enough that the other writer's frames, however the machine schedules them, never
    // make this one give up.
    if (!store.Open(path, {.busyTimeoutMs = 30000})) _exit(3);
    char go = 0;
    if (read(startFd, &go, 1) != 1) _exit(4);
    for (int frame = 0; frame < kFrames; ++frame) {
        store.SetInt(std::string(writer.name) + "." + std::to_string(frame), frame);
        store.SetInt(std::string(writer.name) + ".last", frame);
        const bool save = writer.saveEvery > 0 && frame % writer.saveEvery == writer.saveEvery - 1;
        if (!(save ? store.Save() : store.EndFrame())) _exit(5);
    }
    _exit(store.Written().commits == static_cast<std::uint64_t>(kFrames) ? 0 : 6);
}

std::vector<PreferenceEntry> StateAfterBoth(const std::vector<Writer>& writers) {
    std::vector<PreferenceEntry> entries;
    for (const Writer& writer : writers) {
        for (int frame = 0; frame < kFrames; ++frame)
            entries.push_back(
                {std::string(writer.name) + "." + std::to_string(frame), PreferenceValue{frame}});
        entries.push_back({std::string(writer.name) + ".last", PreferenceValue{kFrames - 1}});
    }
    std::sort(entries.begin(), entries.end(),
              [](const PreferenceEntry& a, const PreferenceEntry& b) { return a.key < b.key; });
    return entries;
}

struct Race {
    const char* name;
    std::vector<Writer> writers;
    bool logHoldsEveryFrame;  // nothing folded it
};

void PrintTo(const Race& race, std::ostream* os) {
    *os << race.name;
}

class ConcurrentProcesses : public testing::TestWithParam<Race> {};

TEST_P(ConcurrentProcesses, LoseNoFrameAndKeepTheLogInSequence) {
    prefs_test::TempDir dir;
    const std::string path = dir.File("prefs.db");
    {
        SqlitePreferenceStore creator;  // the schema exists before the writers race
        ASSERT_TRUE(creator.Open(path));
    }
    const Race& race = GetParam();
    std::vector<pid_t> children;
    std::vector<int> starts;
    for (const Writer& writer : race.writers) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[1]);
            RunWriter(path, fds[0], writer);
        }
        close(fds[0]);
        children.push_back(child);
        starts.push_back(fds[1]);
    }
    for (int start : starts) {  // both open, then both go
        ASSERT_EQ(write(start, "g", 1), 1);
        close(start);
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a writer failed with status " << status;
    }

    if (race.logHoldsEveryFrame) {
        // Reading stops at the first record out of sequence or overwritten.
        PreferenceChanges logged;
        EXPECT_EQ(RedoLog::Parse(prefs_test::ReadBytes(RedoLog::PathFor(path)), logged),
                  kFrames * static_cast<int>(race.writers.size()));
    }
    prefs_test::LogCapture log;
    SqlitePreferenceStore reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.Entries(), StateAfterBoth(race.writers));
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(log.Lines(engine::LogType::Warning).empty()) << "nothing of the log was dropped";
}

INSTANTIATE_TEST_SUITE_P(Writers, ConcurrentProcesses,
                         testing::Values(Race{"BothAppending", {{"a", 0}, {"b", 0}}, true},
                                         Race{"OneFoldingEvery25Frames", {{"a", 0}, {"b", 25}}, false}),
                         [](const testing::TestParamInfo<Race>& info) {
                             return std::string(info.param.name);
                         });

class FoldBetweenFrames : public testing::Test {
protected:
    prefs_test::TempDir dir_;
    std::string path_ = dir_.File("prefs.db");
    int RecordsInLog() const {
        PreferenceChanges logged;
        return RedoLog::Parse(prefs_test::ReadBytes(RedoLog::PathFor(path_)), logged);
    }
};

// The tool folds and starts the log over between two of the game's frames: the game's next
// frame is the first record of the new log, not written where the old one ended.
TEST_F(FoldBetweenFrames, TheNextFrameStartsTheNewLog) {
    SqlitePreferenceStore game;
    SqlitePreferenceStore tool;
    ASSERT_TRUE(game.Open(path_));
    ASSERT_TRUE(tool.Open(path_));
    game.SetInt("Coin", 1);
    ASSERT_TRUE(game.EndFrame());
    tool.SetInt("Gem", 1);
    ASSERT_TRUE(tool.EndFrame());
    ASSERT_EQ(RecordsInLog(), 2);

    ASSERT_TRUE(tool.Save());
    ASSERT_EQ(RecordsInLog(), 0);
    game.SetInt("Coin", 2);
    ASSERT_TRUE(game.EndFrame());
    EXPECT_EQ(RecordsInLog(), 1);

    SqlitePreferenceStore reader;
    ASSERT_TRUE(reader.Open(path_));
    EXPECT_EQ(reader.Entries(),
              (std::vector<PreferenceEntry>{{"Coin", PreferenceValue{2}}, {"Gem", PreferenceValue{1}}}));
}

// A fold cannot start the log over under a frame that is still open: it gives up and folds
// that frame too next time.
TEST_F(FoldBetweenFrames, AFoldWaitsForTheOpenFrame) {
    SqlitePreferenceStore game;
    SqlitePreferenceStore tool;
    ASSERT_TRUE(game.Open(path_));
    ASSERT_TRUE(tool.Open(path_, {.busyTimeoutMs = 1}));
    game.SetInt("Coin", 1);
    ASSERT_TRUE(game.EndFrame());

    game.SetInt("Coin", 2);  // the game's open frame holds the log's lock
    {
        prefs_test::LogCapture log;
        EXPECT_FALSE(tool.Save());
        ASSERT_EQ(log.Errors().size(), 1u);
    }
    ASSERT_TRUE(game.EndFrame());
    EXPECT_EQ(RecordsInLog(), 2);
    EXPECT_EQ(tool.GetInt("Coin"), 2);

    ASSERT_TRUE(tool.Save());
    EXPECT_EQ(RecordsInLog(), 0);
    game.SetInt("Coin", 3);
    ASSERT_TRUE(game.EndFrame());
    EXPECT_EQ(RecordsInLog(), 1);
    game.Close();
    tool.Close();
    SqlitePreferenceStore reader;
    ASSERT_TRUE(reader.Open(path_));
    EXPECT_EQ(reader.GetInt("Coin"), 3);
}

}  // namespace
