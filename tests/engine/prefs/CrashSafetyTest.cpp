// A child process writes frames as fast as it can and is killed with SIGKILL at a random
// moment, several times. Every reopened store must hold exactly one committed frame: the last
// one the child reported committed, or the one whose commit finished just before the kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "PrefsTestSupport.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/SqlitePreferenceStore.h"

namespace {

constexpr int kKeysPerFrame = 40;
constexpr int kRounds = 12;

// Every value is derived from the frame number, so a store holding parts of two frames
// cannot match any single frame's state.
void WriteFrame(engine::IPreferenceStore& store, int frame) {
    if (frame % 29 == 0) store.DeleteAll();
    store.SetInt("frame", frame);
    for (int i = 0; i < kKeysPerFrame; ++i) store.SetInt("k" + std::to_string(i), frame * kKeysPerFrame + i);
    store.SetFloat("half", static_cast<float>(frame) * 0.5f);
    store.SetString("name", "frame " + std::to_string(frame));
    if (frame % 2 == 1) {
        store.SetInt("odd", frame);
    } else {
        store.DeleteKey("odd");
    }
}

// The state after frame n does not depend on earlier frames: every key is rewritten.
std::vector<engine::PreferenceEntry> StateAfterFrame(int frame) {
    engine::MemoryPreferenceStore expected;
    WriteFrame(expected, frame);
    return expected.Entries();
}

// How the writer's frames reach the database: through durable saves now and then, so some
// kills land inside a checkpoint, or only when its frame log has grown long enough to fold.
struct Writer {
    const char* name;
    int saveEvery;  // frames; 0: never
};

[[noreturn]] void RunWriter(const std::string& path, int reportFd, const Writer& writer) {
    engine::SqlitePreferenceStore store;
    if (!store.Open(path)) _exit(3);
    int frame = store.GetInt("frame", 0);
    for (;;) {
        ++frame;
        WriteFrame(store, frame);
        bool committed =
            writer.saveEvery > 0 && frame % writer.saveEvery == 0 ? store.Save() : store.EndFrame();
        if (!committed) _exit(4);
        if (write(reportFd, &frame, sizeof frame) != static_cast<ssize_t>(sizeof frame)) _exit(5);
    }
}

// Reads whole frame numbers until the writer's end closes; answers the last one.
int LastReported(int fd, int first) {
    int last = first;
    char buffer[4096];
    std::string pending;
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
    }
    std::size_t whole = pending.size() / sizeof(int) * sizeof(int);
    if (whole > 0) std::memcpy(&last, pending.data() + whole - sizeof(int), sizeof(int));
    return last;
}

class CrashSafety : public testing::TestWithParam<Writer> {};

TEST_P(CrashSafety, AStoreKilledMidFrameReopensWithExactlyTheLastCommittedFrame) {
    prefs_test::TempDir dir;
    const std::string path = dir.File("prefs.db");
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killDelayMicros(0, 30000);

    int previous = 0;
    int killedBeforeReport = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RunWriter(path, fds[1], GetParam());
        }
        close(fds[1]);

        int first = 0;
        bool started = read(fds[0], &first, sizeof first) == static_cast<ssize_t>(sizeof first);
        if (started) std::this_thread::sleep_for(std::chrono::microseconds(killDelayMicros(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        int last = LastReported(fds[0], first);
        close(fds[0]);
        ASSERT_TRUE(started) << "the writer exited with status " << status;
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with status " << status;

        prefs_test::LogCapture log;
        engine::SqlitePreferenceStore store;
        ASSERT_TRUE(store.Open(path));
        EXPECT_TRUE(log.Errors().empty());
        const int stored = store.GetInt("frame", -1);
        EXPECT_GE(stored, last) << "a frame reported committed was lost";
        EXPECT_LE(stored, last + 1);
        EXPECT_GT(stored, previous);
        EXPECT_EQ(store.Entries(), StateAfterFrame(stored));
        killedBeforeReport += stored == last + 1 ? 1 : 0;
        previous = stored;
    }
    RecordProperty("frames_written", previous);
    RecordProperty("kills_between_commit_and_report", killedBeforeReport);
}

INSTANTIATE_TEST_SUITE_P(Writers, CrashSafety,
                         testing::Values(Writer{"SavingEvery16Frames", 16},
                                         Writer{"FoldingWhenItsLogIsLong", 0}),
                         [](const testing::TestParamInfo<Writer>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
