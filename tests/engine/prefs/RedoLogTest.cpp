// The store's frame log on real files: what a cut or damaged log gives back, folding into the
// database, and connections that read and write the one log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PrefsTestSupport.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/RedoLog.h"
#include "engine/prefs/SqlitePreferenceStore.h"

namespace {

namespace fs = std::filesystem;
using engine::PreferenceChanges;
using engine::PreferenceEntry;
using engine::PreferenceValue;
using engine::RedoLog;
using engine::SqlitePreferenceStore;
using testing::HasSubstr;

// A frame as the game writes them: cash, a customer's place, now and then a deleted key. Every
// value follows from the frame number, so a store holding parts of two frames matches neither.
void WriteFrame(engine::IPreferenceStore& store, int frame) {
    store.SetInt("frame", frame);
    store.SetInt("Money", frame * 13);
    store.SetString("AI_" + std::to_string(frame % 5),
                    std::to_string(frame) + ".5|-" + std::to_string(frame));
    if (frame % 3 == 0)
        store.DeleteKey("DoubleTime");
    else
        store.SetFloat("DoubleTime", static_cast<float>(frame) / 4);
}

std::vector<PreferenceEntry> StateAfterFrames(int first, int last) {
    engine::MemoryPreferenceStore expected;
    for (int frame = first; frame <= last; ++frame) WriteFrame(expected, frame);
    return expected.Entries();
}

class FrameLog : public testing::Test {
protected:
    // Frames first..last, each committed; answers the log's size after each one.
    std::vector<std::uintmax_t> Play(SqlitePreferenceStore& store, int first, int last) {
        std::vector<std::uintmax_t> sizes;
        for (int frame = first; frame <= last; ++frame) {
            WriteFrame(store, frame);
            EXPECT_TRUE(store.EndFrame());
            sizes.push_back(fs::file_size(log_));
        }
        return sizes;
    }

    prefs_test::TempDir dir_;
    std::string path_ = dir_.File("prefs.db");
    std::string log_ = RedoLog::PathFor(path_);
};

// A killed writer can leave its last record anywhere between its first byte and its last, or
// bytes that are no record at all. The store opens with the frame before, and the next frame
// must land where the next open finds it, not behind the leftover.
TEST_F(FrameLog, ACutOrGarbledLastFrameIsDroppedAndTheNextFrameLandsWhereItIsRead) {
    std::string whole;
    std::uintmax_t beforeLast = 0;
    {
        SqlitePreferenceStore store;
        ASSERT_TRUE(store.Open(path_));
        std::vector<std::uintmax_t> sizes = Play(store, 1, 6);
        beforeLast = sizes[4];
        whole = prefs_test::ReadBytes(log_);
        fs::copy_file(path_, dir_.File("frames.db"));
        fs::copy_file(path_ + "-wal", dir_.File("frames.db-wal"));
        store.SetInt("frame", -1);  // the store's own end must not reach the copies
    }
    const std::size_t last = whole.size() - beforeLast;
    struct Case {
        const char* what;
        std::string log;
    };
    std::string flipped = whole;
    flipped[beforeLast + last / 2] ^= 0x40;
    std::string renumbered = whole;
    renumbered[beforeLast + 4] ^= 0x01;  // its sequence number
    const Case cases[] = {
        {"only the size of the last record", whole.substr(0, beforeLast + 3)},
        {"cut inside its sequence number", whole.substr(0, beforeLast + 9)},
        {"cut inside its keys", whole.substr(0, beforeLast + last / 2)},
        {"cut inside its checksum", whole.substr(0, whole.size() - 2)},
        {"a bit of it flipped", flipped},
        {"its sequence number changed", renumbered},
        {"the last record whole, then zeros", whole + std::string(300, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool lastSurvives = c.log.size() > whole.size();
        for (const char* suffix : {"", "-wal"})
            fs::copy_file(dir_.File(std::string("frames.db") + suffix), path_ + suffix,
                          fs::copy_options::overwrite_existing);
        fs::remove(path_ + "-shm");
        prefs_test::WriteBytes(log_, c.log);
        {
            prefs_test::LogCapture log;
            SqlitePreferenceStore store;
            ASSERT_TRUE(store.Open(path_));
            EXPECT_TRUE(log.Errors().empty());
            EXPECT_EQ(store.Entries(), StateAfterFrames(1, lastSurvives ? 6 : 5));
            WriteFrame(store, 7);
            ASSERT_TRUE(store.EndFrame());
            if (!lastSurvives) {
                EXPECT_THAT(log.Lines(engine::LogType::Warning), testing::Contains(HasSubstr(log_)));
            }
            // Killed here: the frame is in the log only.
            fs::copy_file(path_, dir_.File("killed.db"), fs::copy_options::overwrite_existing);
            fs::copy_file(path_ + "-wal", dir_.File("killed.db-wal"), fs::copy_options::overwrite_existing);
            fs::copy_file(log_, dir_.File("killed.db-redo"), fs::copy_options::overwrite_existing);
        }
        fs::remove(dir_.File("killed.db-shm"));
        SqlitePreferenceStore reopened;
        ASSERT_TRUE(reopened.Open(dir_.File("killed.db")));
        std::vector<PreferenceEntry> expected = StateAfterFrames(1, lastSurvives ? 6 : 5);
        engine::MemoryPreferenceStore next;
        for (const PreferenceEntry& e : expected) next.Set(e.key, e.value);
        WriteFrame(next, 7);
        EXPECT_EQ(reopened.Entries(), next.Entries());
    }
}

// The log is folded into the database once it is long enough, and starts over: what was
// folded is then in the database itself, and nothing is lost or read twice on the way.
TEST_F(FrameLog, ALongLogIsFoldedIntoTheDatabaseAndStartsOver) {
    SqlitePreferenceStore store;
    ASSERT_TRUE(store.Open(path_));
    int frame = 0;
    std::uintmax_t longest = 0;
    while (store.Written().folds == 0 && frame < 100000) {
        WriteFrame(store, ++frame);
        ASSERT_TRUE(store.EndFrame());
        if (store.Written().folds == 0) longest = std::max(longest, fs::file_size(log_));
    }
    ASSERT_EQ(store.Written().folds, 1u) << "the log never folded";
    EXPECT_LT(fs::file_size(log_), longest / 10) << "the log did not start over";
    const int folded = frame;

    // The database without the log holds the folded frame.
    for (const char* suffix : {"", "-wal"})
        fs::copy_file(path_ + suffix, dir_.File(std::string("alone.db") + suffix));
    {
        SqlitePreferenceStore alone;
        ASSERT_TRUE(alone.Open(dir_.File("alone.db")));
        EXPECT_EQ(alone.Entries(), StateAfterFrames(1, folded));
    }
    Play(store, folded + 1, folded + 40);
    EXPECT_EQ(store.Entries(), StateAfterFrames(1, folded + 40));
    store.Close();
    EXPECT_EQ(fs::file_size(log_), RedoLog::kHeaderSize) << "a closed store is folded whole";
    SqlitePreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(path_));
    EXPECT_EQ(reopened.Entries(), StateAfterFrames(1, folded + 40));
}

// Two connections on one store, as the game and the prefs tool are: each reads the other's
// frames as soon as they are committed, through the log and after either one folds it.
TEST_F(FrameLog, ConnectionsReadEachOthersFramesThroughTheLogAndAcrossFolds) {
    SqlitePreferenceStore game;
    SqlitePreferenceStore tool;
    ASSERT_TRUE(game.Open(path_));
    ASSERT_TRUE(tool.Open(path_));
    engine::MemoryPreferenceStore expected;
    for (int frame = 1; (game.Written().folds < 2 || tool.Written().folds < 2) && frame < 100000; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        WriteFrame(game, frame);
        WriteFrame(expected, frame);
        ASSERT_TRUE(game.EndFrame());
        ASSERT_EQ(tool.GetInt("frame"), frame);
        if (frame % 50 == 0) {
            // The tool edits a key the game reads, and saves: a fold of both connections' frames.
            tool.SetInt("Level", frame);
            expected.SetInt("Level", frame);
            ASSERT_TRUE(frame % 1000 == 0 ? tool.Save() : tool.EndFrame());
            ASSERT_EQ(game.GetInt("Level"), frame);
            ASSERT_EQ(game.Entries(), expected.Entries());
            ASSERT_EQ(tool.Entries(), expected.Entries());
        }
    }
    EXPECT_GE(game.Written().folds, 2u);
    EXPECT_GE(tool.Written().folds, 2u);
    game.Close();
    tool.Close();
    SqlitePreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(path_));
    EXPECT_EQ(reopened.Entries(), expected.Entries());
}

// A writer must not judge the log by its length alone: here another connection folds and
// starts the log over, and its new frame leaves the log exactly as long as the game's frame had,
// with other numbers.
TEST_F(FrameLog, ALogStartedOverByAnotherConnectionToTheSameLengthIsReadAnew) {
    SqlitePreferenceStore game;
    SqlitePreferenceStore tool;
    ASSERT_TRUE(game.Open(path_));
    ASSERT_TRUE(tool.Open(path_));
    game.SetInt("A", 1);
    ASSERT_TRUE(game.EndFrame());
    const std::uintmax_t length = fs::file_size(log_);

    ASSERT_TRUE(tool.Save());
    ASSERT_EQ(fs::file_size(log_), RedoLog::kHeaderSize) << "the tool's save started the log over";
    tool.SetInt("B", 2);
    ASSERT_TRUE(tool.EndFrame());
    ASSERT_EQ(fs::file_size(log_), length);

    game.SetInt("A", 3);
    ASSERT_TRUE(game.EndFrame());
    EXPECT_EQ(game.GetInt("B"), 2);
    EXPECT_EQ(tool.GetInt("A"), 3) << "the game's frame landed where readers find it";
    const std::vector<PreferenceEntry> expected{{"A", engine::PreferenceValue{3}},
                                                {"B", engine::PreferenceValue{2}}};
    // Killed here: the frames are in the log only.
    for (const char* suffix : {"", "-wal", "-redo"})
        fs::copy_file(path_ + suffix, dir_.File(std::string("killed.db") + suffix));
    SqlitePreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(dir_.File("killed.db")));
    EXPECT_EQ(reopened.Entries(), expected);
}

// Removing a store's database (to start a career over) and leaving its log must not bring
// part of the old career back into the new one; the log is kept aside, not deleted.
TEST_F(FrameLog, ALogLeftBesideARemovedDatabaseIsMovedAsideAndNotReplayed) {
    {
        SqlitePreferenceStore store;
        ASSERT_TRUE(store.Open(path_));
        Play(store, 1, 3);
        fs::copy_file(log_, dir_.File("left.db-redo"));
    }
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path_ + suffix);
    fs::copy_file(dir_.File("left.db-redo"), log_, fs::copy_options::overwrite_existing);

    prefs_test::LogCapture log;
    SqlitePreferenceStore store;
    ASSERT_TRUE(store.Open(path_));
    EXPECT_TRUE(store.Entries().empty());
    ASSERT_EQ(log.Lines(engine::LogType::Warning).size(), 1u);
    EXPECT_THAT(log.Lines(engine::LogType::Warning)[0], HasSubstr(log_));
    std::vector<std::string> aside;
    for (const std::string& name : dir_.Names())
        if (name.find("prefs.db-redo.orphan-") == 0) aside.push_back(prefs_test::ReadBytes(dir_.File(name)));
    EXPECT_EQ(aside, std::vector<std::string>{prefs_test::ReadBytes(dir_.File("left.db-redo"))});
    Play(store, 10, 11);
    store.Close();
    SqlitePreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(path_));
    EXPECT_EQ(reopened.Entries(), StateAfterFrames(10, 11));
}

// A log whose header is damaged cannot say where its frames begin: the database's values
// stay, the damaged file is kept aside with a line that names it, and new frames are kept.
TEST_F(FrameLog, ALogWithADamagedHeaderIsKeptAsideAndTheStoreTakesNewFrames) {
    {
        SqlitePreferenceStore store;
        ASSERT_TRUE(store.Open(path_));
        Play(store, 1, 4);
        ASSERT_TRUE(store.Save());
        Play(store, 5, 6);
        fs::copy_file(path_, dir_.File("saved.db"));
        fs::copy_file(path_ + "-wal", dir_.File("saved.db-wal"));
        fs::copy_file(log_, dir_.File("saved.db-redo"));
    }
    std::string damaged = prefs_test::ReadBytes(dir_.File("saved.db-redo"));
    damaged[2] ^= 0x20;
    prefs_test::WriteBytes(dir_.File("saved.db-redo"), damaged);
    const std::string saved = dir_.File("saved.db");

    prefs_test::LogCapture log;
    {
        SqlitePreferenceStore store;
        ASSERT_TRUE(store.Open(saved));
        EXPECT_EQ(store.Entries(), StateAfterFrames(1, 4));
        Play(store, 7, 8);
    }
    EXPECT_THAT(log.Lines(engine::LogType::Warning), testing::Contains(HasSubstr(saved + "-redo")));
    std::vector<std::string> aside;
    for (const std::string& name : dir_.Names())
        if (name.find("saved.db-redo.corrupt-") == 0) aside.push_back(prefs_test::ReadBytes(dir_.File(name)));
    EXPECT_EQ(aside, std::vector<std::string>{damaged});
    SqlitePreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(saved));
    engine::MemoryPreferenceStore expected;
    for (int frame : {1, 2, 3, 4, 7, 8}) WriteFrame(expected, frame);
    EXPECT_EQ(reopened.Entries(), expected.Entries());
}

// Two connections have the log open when its header is found damaged: the one that moves it
// aside starts the new log, and the other, still holding the old file, writes its frame into
// that new log instead of moving it aside in turn.
TEST_F(FrameLog, AConnectionHoldingALogAnotherMovedAsideWritesToTheNewOne) {
    SqlitePreferenceStore game;
    SqlitePreferenceStore tool;
    ASSERT_TRUE(game.Open(path_));
    ASSERT_TRUE(tool.Open(path_));
    game.SetInt("Coin", 1);
    ASSERT_TRUE(game.EndFrame());
    ASSERT_EQ(tool.GetInt("Coin"), 1);
    std::string damaged = prefs_test::ReadBytes(log_);
    damaged[2] ^= 0x20;
    prefs_test::WriteBytes(log_, damaged);

    prefs_test::LogCapture log;
    game.SetInt("Coin", 2);
    ASSERT_TRUE(game.EndFrame());
    tool.SetInt("Gem", 3);
    ASSERT_TRUE(tool.EndFrame());
    EXPECT_EQ(tool.GetInt("Coin"), 2);

    int movedAside = 0;
    for (const std::string& name : dir_.Names())
        movedAside += name.find("prefs.db-redo.corrupt-") == 0 ? 1 : 0;
    EXPECT_EQ(movedAside, 1);
    PreferenceChanges logged;
    EXPECT_EQ(RedoLog::Parse(prefs_test::ReadBytes(log_), logged), 2);
    SqlitePreferenceStore reader;
    ASSERT_TRUE(reader.Open(path_));
    EXPECT_EQ(reader.Entries(),
              (std::vector<PreferenceEntry>{{"Coin", PreferenceValue{2}}, {"Gem", PreferenceValue{3}}}));
    EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
