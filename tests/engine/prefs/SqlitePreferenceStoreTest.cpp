/*
 * Drives the SQLite-backed store through real files: a test writes through one connection and
 * judges the result through a second connection, a reopened store, a copy of the file or raw
 * SQLite calls. The plain tests settle when a frame becomes visible, what counts as a change and
 * what happens when the file cannot be written. The parameterised ones build a file, harm it with
 * a function carried in the parameter, then open it and check the log line, the file moved aside
 * and the values that remain. Expected bytes and row counts are taken before the store opens,
 * because opening replaces a damaged file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <regex>

#include "PrefsTestSupport.h"
#include "engine/prefs/SqlitePreferenceStore.h"

namespace {

namespace fs = std::filesystem;
using engine::PreferenceEntry;
using engine::PreferenceValue;
using engine::SqlitePreferenceStore;
using testing::HasSubstr;

class SqlitePreferenceStoreTest : public testing::Test {
protected:
    prefs_test::TempDir dir_;
    // Built from dir_, so it must stay declared after it. No file exists here until a test makes
    // one.
    std::string path_ = dir_.File("prefs.db");
};

// A frame is the unit other connections see: the writer reads its own 5 back at once, while the
// tool finds neither key before EndFrame and both after it.
TEST_F(SqlitePreferenceStoreTest, FrameWritesReachOtherConnectionsOnlyAtEndFrame) {
    SqlitePreferenceStore game;
    SqlitePreferenceStore tool;
    ASSERT_TRUE(game.Open(path_));
    ASSERT_TRUE(tool.Open(path_));

    game.SetInt("Coin", 5);
    game.SetString("Name", "Ann");
    EXPECT_EQ(game.GetInt("Coin"), 5);
    EXPECT_FALSE(tool.HasKey("Coin"));
    EXPECT_FALSE(tool.HasKey("Name"));

    ASSERT_TRUE(game.EndFrame());
    EXPECT_EQ(tool.GetInt("Coin"), 5);
    EXPECT_EQ(tool.GetString("Name"), "Ann");
}

TEST_F(SqlitePreferenceStoreTest, ClosingCommitsTheOpenFrame) {
    {
        // The scope ends without EndFrame or Save, so the value can reach the second store only
        // through what the destructor commits.
        SqlitePreferenceStore store;
        ASSERT_TRUE(store.Open(path_));
        store.SetInt("Level", 4);
    }
    SqlitePreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(path_));
    EXPECT_EQ(reopened.GetInt("Level"), 4);
}

TEST_F(SqlitePreferenceStoreTest, WritesWaitWhileAnotherProcessHoldsTheLockAndLandAfterwards) {
    SqlitePreferenceStore game;
    SqlitePreferenceStore tool;
    // With a timeout of one millisecond the game gives up on the held lock almost at once, so its
    // failing frames do not slow the test down.
    ASSERT_TRUE(game.Open(path_, {.busyTimeoutMs = 1}));
    ASSERT_TRUE(tool.Open(path_));
    game.SetInt("Keep", 1);
    game.SetInt("Gone", 2);
    ASSERT_TRUE(game.EndFrame());

    tool.SetInt("Other", 3);  // the tool's open frame now holds the write lock
    prefs_test::LogCapture log;
    game.SetInt("Coin", 7);
    game.DeleteKey("Gone");
    // The game must see its own waiting write and waiting delete, although neither has been
    // committed.
    EXPECT_EQ(game.GetInt("Coin"), 7);
    EXPECT_FALSE(game.HasKey("Gone"));
    EXPECT_FALSE(game.EndFrame());
    // Replaces the 7 that is still waiting. Once the lock is free a single EndFrame has to land
    // the newest value, so the reader below expects 8.
    game.SetInt("Coin", 8);
    EXPECT_FALSE(game.EndFrame());
    ASSERT_EQ(log.Errors().size(), 1u) << "one line per outage, not one per frame";
    EXPECT_THAT(log.Errors()[0], HasSubstr(path_));

    // Ends the tool's frame and with it the lock; the game's next EndFrame then succeeds without
    // any value being set again.
    ASSERT_TRUE(tool.EndFrame());
    EXPECT_TRUE(game.EndFrame());
    // The end of the outage is told once too, as information and not as an error.
    EXPECT_EQ(log.Lines(engine::LogType::Info).size(), 1u);

    SqlitePreferenceStore reader;
    ASSERT_TRUE(reader.Open(path_));
    // The entries are expected in key order, not in the order of writing. "Gone" is absent because
    // the delete made during the outage landed along with the write.
    EXPECT_EQ(reader.Entries(), (std::vector<PreferenceEntry>{{"Coin", PreferenceValue{8}},
                                                              {"Keep", PreferenceValue{1}},
                                                              {"Other", PreferenceValue{3}}}));
}

// Reads "Coin" from a copy of the database file alone, so a frame that exists only in the logs
// beside the original stays invisible. A failed open and a missing key both answer nullopt; a
// value of another type would make std::get throw.
std::optional<std::int32_t> IntInCopyOfMainFile(const std::string& path, const std::string& copy) {
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    SqlitePreferenceStore store;
    if (!store.Open(copy)) return std::nullopt;
    std::optional<PreferenceValue> value = store.Find("Coin");
    if (!value) return std::nullopt;
    return std::get<std::int32_t>(*value);
}

// Without its log the database file alone holds what reached the disk for good.
TEST_F(SqlitePreferenceStoreTest, EndFrameCommitsToTheLogWhileSaveFoldsItIntoTheFile) {
    SqlitePreferenceStore store;
    ASSERT_TRUE(store.Open(path_));
    store.SetInt("Coin", 1);
    ASSERT_TRUE(store.EndFrame());
    EXPECT_EQ(IntInCopyOfMainFile(path_, dir_.File("after-endframe.db")), std::nullopt);

    // The second check uses another copy name, so nothing the first store left beside its copy can
    // be read along with this one. Now the file alone must give 2.
    store.SetInt("Coin", 2);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(IntInCopyOfMainFile(path_, dir_.File("after-save.db")), 2);
}

// Each case stores one value, commits it, then writes a second value over it in a new frame. Only
// the second frame is measured, through the difference of the counters before and after it.
TEST_F(SqlitePreferenceStoreTest, AFrameThatStoresOnlyWhatIsThereCommitsNothing) {
    struct Case {
        const char* what;
        PreferenceValue stored, written;
        bool commits;
    };
    // Floats are where a plain == would decide wrongly both ways: NaN is unequal to itself, which
    // would commit the same value again and again, and -0.0f equals 0.0f, which would drop a real
    // change.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"the same int", 7, 7, false},
        {"the same string", std::string("1.5,0,2"), std::string("1.5,0,2"), false},
        {"the same float", 2.5f, 2.5f, false},
        {"NaN again", nan, nan, false},
        {"another int", 7, 8, true},
        {"the same number as another type", 7, 7.0f, true},
        {"minus zero over zero", 0.0f, -0.0f, true},
    };
    SqlitePreferenceStore store;
    ASSERT_TRUE(store.Open(path_));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.Set("Key", c.stored);
        ASSERT_TRUE(store.EndFrame());
        // Taken after the first frame, because that frame may or may not commit, depending on what
        // the case before left under the key.
        SqlitePreferenceStore::WriteStats before = store.Written();
        store.Set("Key", c.written);
        ASSERT_TRUE(store.EndFrame());
        SqlitePreferenceStore::WriteStats after = store.Written();
        EXPECT_EQ(after.commits - before.commits, c.commits ? 1u : 0u);
        EXPECT_EQ(after.logBytes > before.logBytes, c.commits);
        std::optional<PreferenceValue> found = store.Find("Key");
        ASSERT_TRUE(found.has_value());
        // Type and text are compared instead of the values, since a NaN read back correctly would
        // still fail an equality check. The type matters on its own: 7 and 7.0f are different
        // values here.
        EXPECT_EQ(found->index(), c.written.index());
        EXPECT_EQ(engine::FormatPreferenceValue(*found), engine::FormatPreferenceValue(c.written));
    }
}

// What a connection knows of a key may be older than another connection's last frame: a write
// is judged against that frame, whether it looked new or old to the writer.
TEST_F(SqlitePreferenceStoreTest, AWriteIsComparedWithWhatAnotherConnectionLoggedMeanwhile) {
    struct Case {
        const char* what;
        std::int32_t toolWrites, gameWrites;
        bool gameCommits;
    };
    // The game last knew 1 in each case. In the first row its 2 looks new to it, but the log
    // already holds 2, so nothing is committed. In the second its 1 looks unchanged, but the log
    // holds 2, so dropping the write would leave the tool's value standing.
    const Case cases[] = {
        {"the tool already wrote the game's new value", 2, 2, false},
        {"the game writes back the value it knew", 2, 1, true},
        {"both write new values", 2, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SqlitePreferenceStore game;
        SqlitePreferenceStore tool;
        ASSERT_TRUE(game.Open(path_));
        ASSERT_TRUE(tool.Open(path_));
        game.SetInt("Coin", 1);
        ASSERT_TRUE(game.EndFrame());
        // Makes sure the tool has read the 1 before it writes, so both connections start from the
        // same known value.
        ASSERT_EQ(tool.GetInt("Coin"), 1);

        tool.SetInt("Coin", c.toolWrites);
        ASSERT_TRUE(tool.EndFrame());
        const SqlitePreferenceStore::WriteStats before = game.Written();
        game.SetInt("Coin", c.gameWrites);
        ASSERT_TRUE(game.EndFrame());
        EXPECT_EQ(game.Written().commits - before.commits, c.gameCommits ? 1u : 0u);
        EXPECT_EQ(game.GetInt("Coin"), c.gameWrites);
        EXPECT_EQ(tool.GetInt("Coin"), c.gameWrites);
        // With both connections closed, the reopened store can take the value only from the files,
        // not from what a live connection remembers.
        game.Close();
        tool.Close();
        SqlitePreferenceStore reopened;
        ASSERT_TRUE(reopened.Open(path_));
        EXPECT_EQ(reopened.GetInt("Coin"), c.gameWrites);
        // The cases share one path, so the store is emptied and saved before the next one starts.
        reopened.DeleteAll();
        ASSERT_TRUE(reopened.Save());
    }
}

TEST_F(SqlitePreferenceStoreTest, AFrameChangingOneSmallValueLogsAFractionOfADefaultPage) {
    SqlitePreferenceStore store;
    ASSERT_TRUE(store.Open(path_));
    // Fills the store first, so that the measured frame changes one row among 201 and not the only
    // row of a tiny file.
    for (int i = 0; i < 200; ++i) store.SetString("AI_" + std::to_string(i), "12.25,0,-3.5");
    store.SetInt("Money", 3000);
    ASSERT_TRUE(store.EndFrame());
    // Counting starts here, which leaves the bytes of the large first frame out of the
    // measurement.
    SqlitePreferenceStore::WriteStats before = store.Written();
    store.SetInt("Money", 3001);
    ASSERT_TRUE(store.EndFrame());
    // A default 4 KiB page alone would put 4,120 bytes into the log.
    EXPECT_LT(store.Written().logBytes - before.logBytes, 1500u);
}

TEST_F(SqlitePreferenceStoreTest, AStoreWithLargerPagesKeepsThemAndItsValues) {
    // Written as an older build did: the default pages of 4 KiB.
    sqlite3* db = nullptr;
    // Raw SQLite creates the file, because a store making its own file would choose the page size
    // itself.
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(
                  db,
                  "PRAGMA page_size = 4096; PRAGMA journal_mode = WAL; "
                  "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value, "
                  "CHECK ((type = 0 AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND "
                  "2147483647) OR (type = 1 AND typeof(value) IN ('real', 'null')) OR (type = 2 AND "
                  "typeof(value) = 'text'))); PRAGMA application_id = 1296978768; PRAGMA user_version = 2; "
                  "INSERT INTO prefs VALUES ('Level', 0, 3);",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);

    SqlitePreferenceStore store;
    ASSERT_TRUE(store.Open(path_));
    EXPECT_EQ(store.GetInt("Level"), 3);
    store.SetInt("Level", 4);
    ASSERT_TRUE(store.EndFrame());
    // Closed before the raw connection looks, so the page size is read from the file as the store
    // leaves it after a write.
    store.Close();
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // Still 4096: the store may pick small pages for a new file, but it must not rebuild an
    // existing one to get them.
    EXPECT_EQ(sqlite3_column_int(statement, 0), 4096);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    SqlitePreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(path_));
    EXPECT_EQ(reopened.GetInt("Level"), 4);
}

TEST_F(SqlitePreferenceStoreTest, AFileOfTheFirstSchemaIsConvertedAndKeepsItsValues) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        // This table has the same columns and check as the 4 KiB test's table, but is declared
        // WITHOUT ROWID and marked user_version 1 instead of 2. Its rows cover integers and a
        // string, so the conversion has to carry over type as well as value.
        const char* v1 =
            "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value, "
            "CHECK ((type = 0 AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)"
            " OR (type = 1 AND typeof(value) IN ('real', 'null'))"
            " OR (type = 2 AND typeof(value) = 'text'))) WITHOUT ROWID;"
            "INSERT INTO prefs VALUES ('Level', 0, 7), ('Money', 0, 1234), ('MP_IMP_LIST', 2, '[]');"
            "PRAGMA application_id = 1296978768; PRAGMA user_version = 1;";
        ASSERT_EQ(sqlite3_exec(db, v1, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    prefs_test::LogCapture log;
    SqlitePreferenceStore store;
    ASSERT_TRUE(store.Open(path_));
    // An old schema is not damage: opening it must log no error, and the loop at the end checks
    // that no file was moved aside for it.
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(store.GetInt("Level", 0), 7);
    EXPECT_EQ(store.GetInt("Money", 0), 1234);
    EXPECT_EQ(store.GetString("MP_IMP_LIST", "x"), "[]");
    // A write after the conversion, read back by a second open, shows that the converted file
    // takes changes and is accepted again as it is.
    store.SetInt("Level", 8);
    store.Close();
    SqlitePreferenceStore again;
    ASSERT_TRUE(again.Open(path_));
    EXPECT_EQ(again.GetInt("Level", 0), 8);
    for (const auto& entry : fs::directory_iterator(fs::path(path_).parent_path()))
        EXPECT_EQ(entry.path().string().find(".corrupt"), std::string::npos)
            << "moved aside: " << entry.path();
}

TEST_F(SqlitePreferenceStoreTest, OpenCreatesMissingFolders) {
    // None of the three folders exists yet, so Open has to create the whole chain and not just the
    // last one.
    const std::string nested = dir_.File("a/b/c/prefs.db");
    SqlitePreferenceStore store;
    ASSERT_TRUE(store.Open(nested));
    store.SetInt("Level", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(fs::is_regular_file(nested));
}

TEST_F(SqlitePreferenceStoreTest, APathThatIsAFolderIsLeftAloneAndValuesLiveInMemory) {
    // A folder at the path makes opening a database there impossible. It must survive as a folder,
    // not be moved away like a damaged file.
    fs::create_directories(path_);
    prefs_test::LogCapture log;
    SqlitePreferenceStore store;
    EXPECT_FALSE(store.Open(path_));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_THAT(log.Errors()[0], HasSubstr(path_));
    EXPECT_TRUE(fs::is_directory(path_));

    store.SetInt("Coin", 3);
    EXPECT_EQ(store.GetInt("Coin"), 3);
    // The frame cannot be stored, and EndFrame says so by answering false, but the value must stay
    // readable afterwards. A caller can go on using a store whose Open failed, as long as it
    // accepts that nothing is kept.
    EXPECT_FALSE(store.EndFrame());
    EXPECT_EQ(store.GetInt("Coin"), 3);
}

// Runs SQL without the store, for files the store did not write. An ASSERT here leaves only this
// helper, not the calling test. The statement is checked with EXPECT so that the connection is
// closed even when the SQL fails.
void CreateRawDatabase(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The page size the store chose for the file (new stores pick a small one).
std::size_t PageSizeOf(const std::string& path) {
    sqlite3* db = nullptr;
    // Read-only, so asking for the size cannot create a missing file or change the bytes a test is
    // about to compare.
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &query, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_step(query), SQLITE_ROW);
    const auto size = static_cast<std::size_t>(sqlite3_column_int64(query, 0));
    sqlite3_finalize(query);
    sqlite3_close(db);
    return size;
}

// Writes 400 values of 100 characters, enough text to spread over several pages. The values are
// all alike, so a survivor can be checked without knowing which rows were lost. Close folds the
// logs into the database file, where the damage is then done.
void CreateStoreWithManyKeys(const std::string& path) {
    SqlitePreferenceStore store;
    ASSERT_TRUE(store.Open(path));
    for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'v'));
    store.Close();
}

// One way to spoil a store. The make function must leave a file at the path it is given; the flags
// say what else lies beside it and whether any values may be recovered from it.
struct Damage {
    const char* name;
    std::function<void(const std::string& path)> make;
    bool withLogFiles;  // leaves stray -wal and -shm files beside it too
    bool ours = false;  // a store of this program's, whose readable values are kept
};

// Becomes part of the test's name, so the names in the list may hold only letters, digits and
// underscores.
std::string DamageName(const testing::TestParamInfo<Damage>& info) {
    return info.param.name;
}
void PrintTo(const Damage& damage, std::ostream* os) {
    *os << damage.name;
}

// Joins the fixture with the parameter, so each kind of damage gets a fresh folder and path.
class DamagedDatabase : public SqlitePreferenceStoreTest, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedDatabase, IsReportedMovedAsideWholeAndReplacedByAFreshStore) {
    const Damage& damage = GetParam();
    damage.make(path_);
    // Must be read before Open, which puts a new database at this path.
    const std::string original = prefs_test::ReadBytes(path_);
    if (damage.withLogFiles) {
        // Written after the damage is made, so that the SQLite calls some cases use to build their
        // file never meet these stray logs.
        prefs_test::WriteBytes(path_ + "-wal", "stray log");
        prefs_test::WriteBytes(path_ + "-shm", "stray index");
    }

    std::string moved;
    {
        prefs_test::LogCapture log;
        SqlitePreferenceStore store;
        ASSERT_TRUE(store.Open(path_));
        ASSERT_EQ(log.Errors().size(), 1u);
        const std::string line = log.Errors()[0];
        EXPECT_THAT(line, HasSubstr("'" + path_ + "'"));
        std::smatch match;
        // Takes the new name out of the log line, since the test cannot foretell it. The pattern
        // also pins the form of the suffix: eight digits, a T, six digits and a Z.
        ASSERT_TRUE(
            std::regex_search(line, match, std::regex("moved it to '([^']*\\.corrupt-\\d{8}T\\d{6}Z)'")))
            << line;
        moved = match[1];

        // For a file that is not a store the loop must find nothing to visit. For a damaged store
        // any number of survivors will do, provided each has its full value; the salvage tests
        // further down count them.
        for (const PreferenceEntry& entry : store.Entries()) {
            EXPECT_TRUE(damage.ours) << "nothing is taken from a file that is not a store: " << entry.key;
            EXPECT_EQ(entry.value, PreferenceValue{std::string(100, 'v')}) << entry.key;
        }
        store.SetInt("Level", 2);
        ASSERT_TRUE(store.EndFrame());
    }
    // Compared inside EXPECT_TRUE so that a failure does not print two whole binary files.
    EXPECT_TRUE(prefs_test::ReadBytes(moved) == original) << "the moved file must keep every byte";
    if (damage.withLogFiles) {
        EXPECT_TRUE(prefs_test::ReadBytes(moved + "-wal") == "stray log");
        // The shared-memory index holds no data; SQLite may rebuild it while looking.
        EXPECT_TRUE(fs::exists(moved + "-shm"));
    }

    // The replacement has to be a healthy store: a second open logs no error and finds the value
    // written after the damage was dealt with.
    prefs_test::LogCapture log;
    SqlitePreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(path_));
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(reopened.GetInt("Level"), 2);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedDatabase,
                         testing::Values(Damage{"TextFile",
                                                [](const std::string& path) {
                                                    prefs_test::WriteBytes(path, "Level=3\nCoin=100\n");
                                                },
                                                true},
                                         Damage{"RandomBytesWithSqliteHeader",
                                                [](const std::string& path) {
                                                    // The literal's own terminator is not copied into
                                                    // the string, so the zero byte that completes
                                                    // SQLite's 16-byte signature is added by hand. The
                                                    // file passes for a database at first sight and
                                                    // fails only when its contents are read.
                                                    std::string bytes = "SQLite format 3";
                                                    bytes.push_back('\0');
                                                    for (int i = 0; i < 8192; ++i)
                                                        bytes.push_back(static_cast<char>(i * 37 + 11));
                                                    prefs_test::WriteBytes(path, bytes);
                                                },
                                                false},
                                         Damage{"AnotherProgramsDatabase",
                                                [](const std::string& path) {
                                                    // A healthy database as far as SQLite is concerned,
                                                    // but without the prefs table. It too is moved
                                                    // aside, and none of its rows may turn up in the new
                                                    // store.
                                                    CreateRawDatabase(
                                                        path,
                                                        "CREATE TABLE scores(name TEXT, points INTEGER); "
                                                        "INSERT INTO scores VALUES ('ann', 10);");
                                                },
                                                false},
                                         Damage{"DamagedTablePage",
                                                [](const std::string& path) {
                                                    CreateStoreWithManyKeys(path);
                                                    std::string bytes = prefs_test::ReadBytes(path);
                                                    const std::size_t pageSize = PageSizeOf(path);
                                                    // Ensures that pages 2 and 3 are whole and that more
                                                    // of the file follows them, so the damage does not
                                                    // cover everything behind page 1.
                                                    ASSERT_GT(bytes.size(), 3 * pageSize);
                                                    // Pages count from 1, so these offsets are the
                                                    // starts of pages 2 and 3, where SQLite keeps the
                                                    // header of a b-tree page. Page 1, with the file
                                                    // header and the schema, stays intact.
                                                    for (std::size_t i = 0; i < 16; ++i)
                                                        bytes[pageSize + i] = bytes[2 * pageSize + i] =
                                                            '\xA5';
                                                    prefs_test::WriteBytes(path, bytes);
                                                },
                                                true, true},
                                         Damage{"TruncatedFile",
                                                [](const std::string& path) {
                                                    CreateStoreWithManyKeys(path);
                                                    // Cuts the file without touching its header, which
                                                    // stays at the front of the half that is kept.
                                                    fs::resize_file(path, fs::file_size(path) / 2);
                                                },
                                                false, true}),
                         DamageName);

// A career's worth of values, each one different. They are written in this order, which their
// rowids follow: "Money" comes last and lives on the table's last leaf page.
std::vector<PreferenceEntry> CareerValues() {
    // Yields 902 entries: three for each of 300 numbers and two single ones. For 27 they are
    // object_27 = 1027, boost_27 = 27.5 and AI_27 = "27|" followed by forty letters b, since 27 %
    // 26 is 1. The halves are exact as floats, so the entries can be compared with ==.
    std::vector<PreferenceEntry> values;
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        values.push_back({"object_" + n, PreferenceValue{1000 + i}});
        values.push_back({"boost_" + n, PreferenceValue{0.5f + static_cast<float>(i)}});
        values.push_back(
            {"AI_" + n, PreferenceValue{n + "|" + std::string(40, static_cast<char>('a' + i % 26))}});
    }
    // Long enough to spill onto overflow pages of its own.
    values.push_back({"MP_IMP_LIST", PreferenceValue{std::string(9000, 'q')}});
    values.push_back({"Money", PreferenceValue{123456}});
    return values;
}

// Save puts all rows into the database file itself; the tests damage that file directly and would
// miss rows still waiting in a log. The order of the Set calls gives the rows their order in the
// table.
void WriteCareer(const std::string& path) {
    SqlitePreferenceStore store;
    ASSERT_TRUE(store.Open(path));
    for (const PreferenceEntry& entry : CareerValues()) store.Set(entry.key, entry.value);
    ASSERT_TRUE(store.Save());
}

// Pages are numbered from 1, as SQLite numbers them. On a leaf page a cell is one row, which lets
// the tests turn destroyed pages into a count of lost rows.
struct Page {
    int number;
    std::string type;  // "internal", "leaf" or "overflow"
    int cells;
};

// The pages of the prefs table, in file order, read from a healthy file.
std::vector<Page> TablePages(const std::string& path) {
    std::vector<Page> pages;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    // The dbstat table exists only in an SQLite built with it; elsewhere this prepare fails and
    // the message says why. Filtering by the name prefs leaves out the pages of the key's index,
    // which dbstat lists under a name of its own.
    EXPECT_EQ(sqlite3_prepare_v2(
                  db, "SELECT pageno, pagetype, ncell FROM dbstat WHERE name = 'prefs' ORDER BY pageno", -1,
                  &query, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    // SQLite's text pointer is valid only until the next step, so the page type is copied into a
    // string here.
    while (sqlite3_step(query) == SQLITE_ROW)
        pages.push_back({sqlite3_column_int(query, 0),
                         reinterpret_cast<const char*>(sqlite3_column_text(query, 1)),
                         sqlite3_column_int(query, 2)});
    sqlite3_finalize(query);
    sqlite3_close(db);
    return pages;
}

// Keeps the order of the input, so for pages from TablePages front and back are the lowest and
// highest page numbers of that type.
std::vector<Page> PagesOfType(const std::vector<Page>& pages, const std::string& type) {
    std::vector<Page> out;
    for (const Page& page : pages)
        if (page.type == type) out.push_back(page);
    return out;
}

// Overwrites whole pages with bytes that look like nothing SQLite wrote.
void Scribble(const std::string& path, const std::vector<Page>& pages) {
    const std::size_t pageSize = PageSizeOf(path);
    std::string bytes = prefs_test::ReadBytes(path);
    for (const Page& page : pages) {
        // Page 1 starts at offset 0; with pages of 1024 bytes, page 3 would start at 2048.
        const std::size_t start = static_cast<std::size_t>(page.number - 1) * pageSize;
        // Leaves the function before anything is written back, so a page number beyond the end
        // does not change the file.
        ASSERT_LE(start + pageSize, bytes.size());
        // A fixed formula makes every run damage the file identically, and the page number in it
        // gives different pages different garbage.
        for (std::size_t i = 0; i < pageSize; ++i)
            bytes[start + i] =
                static_cast<char>((i * 131 + static_cast<std::size_t>(page.number) * 17) % 251);
    }
    prefs_test::WriteBytes(path, bytes);
}

// The count of lost rows comes from the page list made while the file was healthy, so the
// expectation does not depend on what the store manages to recover.
struct Salvage {
    const char* name;
    // Damages the healthy store at path, given its table's pages; answers how many of its rows
    // the damage destroyed.
    std::function<int(const std::string& path, const std::vector<Page>& pages)> damage;
};

void PrintTo(const Salvage& salvage, std::ostream* os) {
    *os << salvage.name;
}

class SalvagedDatabase : public SqlitePreferenceStoreTest, public testing::WithParamInterface<Salvage> {};

// Whatever SQLite can still read of a damaged store goes into the fresh one, with its value
// and type; rows on the damaged pages are all that is lost.
TEST_P(SalvagedDatabase, KeepsEveryRowThatCanStillBeRead) {
    WriteCareer(path_);
    const std::vector<Page> pages = TablePages(path_);
    // The cases pick leaves by position and need them to be distinct: with six leaves, first,
    // middle and last are indexes 0, 3 and 5.
    ASSERT_GE(PagesOfType(pages, "leaf").size(), 6u) << "the career must span several leaf pages";
    ASSERT_FALSE(PagesOfType(pages, "overflow").empty());
    // The damage happens here, after the page list is read and before Open; the bytes kept on the
    // next line are what the moved file must still hold.
    const int lost = GetParam().damage(path_, pages);
    const std::string damaged = prefs_test::ReadBytes(path_);

    const std::vector<PreferenceEntry> career = CareerValues();
    std::vector<PreferenceEntry> kept;
    {
        prefs_test::LogCapture log;
        SqlitePreferenceStore store;
        ASSERT_TRUE(store.Open(path_));
        kept = store.Entries();
        ASSERT_EQ(log.Errors().size(), 1u);
        const std::string line = log.Errors()[0];
        EXPECT_THAT(line, HasSubstr("moved it to '"));
        // The number in the message has to match what the store really holds, so a reader of the
        // log can tell how much was saved.
        EXPECT_THAT(line,
                    HasSubstr("with the " + std::to_string(kept.size()) + " value(s) still readable in it"));
        std::smatch match;
        ASSERT_TRUE(std::regex_search(line, match, std::regex("moved it to '([^']*)'")));
        EXPECT_TRUE(prefs_test::ReadBytes(match[1]) == damaged) << "the damaged file is kept as it was";
    }
    // An exact count: too few rows means readable ones were given up, too many means something was
    // taken from a destroyed page.
    EXPECT_EQ(kept.size(), career.size() - static_cast<std::size_t>(lost));
    for (const PreferenceEntry& entry : kept) {
        // Looks each survivor up by key, because the store's order differs from the order of
        // writing. Comparing whole entries also catches a row that was read but came back with a
        // wrong value or type.
        auto original = std::find_if(career.begin(), career.end(),
                                     [&](const PreferenceEntry& e) { return e.key == entry.key; });
        ASSERT_NE(original, career.end()) << entry.key;
        EXPECT_EQ(entry, *original);
    }

    for (const std::string& name : dir_.Names())
        EXPECT_EQ(name.find("salvage"), std::string::npos) << "a working copy was left behind: " << name;

    // The first store was closed without EndFrame or Save in this test, so the salvaged rows must
    // have been stored by the store itself.
    SqlitePreferenceStore reopened;
    ASSERT_TRUE(reopened.Open(path_));
    EXPECT_EQ(reopened.Entries(), kept) << "the saved values are committed";
}

int CellsOn(const std::vector<Page>& pages) {
    int cells = 0;
    for (const Page& page : pages) cells += page.cells;
    return cells;
}

// Where a cut may fall: about half the file in whole pages, but past the table's last inner page
// (a lost inner page hides every row below it, which no reader can bring back).
std::uintmax_t HalfwayPastTheInnerPages(const std::string& path, const std::vector<Page>& pages) {
    const std::uintmax_t page = PageSizeOf(path);
    // Half the whole pages, raised if an inner page lies further on. In a file of 120 pages the
    // cut falls after page 60, but with an inner page at 75 it moves to just after page 75.
    std::uintmax_t whole = fs::file_size(path) / page / 2;
    for (const Page& p : pages)
        if (p.type == "internal") whole = std::max(whole, static_cast<std::uintmax_t>(p.number));
    return whole * page;
}

// Cuts the file after `size` bytes and answers the rows of the leaf pages not whole after it.
int CutAt(const std::string& path, const std::vector<Page>& pages, std::uintmax_t size) {
    // Rounds down, so a page that is only partly kept counts as gone. With 1024-byte pages, a cut
    // 341 bytes past page 60 leaves 60 whole pages and loses the rows of page 61.
    const auto whole = static_cast<int>(size / PageSizeOf(path));
    std::vector<Page> gone;
    for (const Page& page : pages) {
        EXPECT_TRUE(page.type != "internal" || page.number <= whole)
            << "the cut must leave the table's inner pages";
        if (page.type == "leaf" && page.number > whole) gone.push_back(page);
    }
    // A cut that took no leaf page would expect no loss at all, and the case would pass without
    // testing anything.
    EXPECT_FALSE(gone.empty()) << "the cut must take some of the table's rows";
    fs::resize_file(path, size);
    return CellsOn(gone);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SalvagedDatabase,
    testing::Values(
        Salvage{"GarbageOverALeafPage",
                [](const std::string& path, const std::vector<Page>& pages) {
                    const std::vector<Page> leaves = PagesOfType(pages, "leaf");
                    const std::vector<Page> hit{leaves[leaves.size() / 2]};
                    Scribble(path, hit);
                    return CellsOn(hit);
                }},
        Salvage{"GarbageOverTheFirstMiddleAndLastLeafPages",
                [](const std::string& path, const std::vector<Page>& pages) {
                    const std::vector<Page> leaves = PagesOfType(pages, "leaf");
                    const std::vector<Page> hit{leaves.front(), leaves[leaves.size() / 2], leaves.back()};
                    Scribble(path, hit);
                    return CellsOn(hit);
                }},
        Salvage{"GarbageOverTwoNeighbouringLeafPages",
                [](const std::string& path, const std::vector<Page>& pages) {
                    const std::vector<Page> leaves = PagesOfType(pages, "leaf");
                    // Two damaged pages in a row, so stepping over a single bad page is not enough
                    // to reach the rows behind them.
                    const std::vector<Page> hit{leaves[1], leaves[2]};
                    Scribble(path, hit);
                    return CellsOn(hit);
                }},
        // A scan stepping over the long damaged stretch lands past the one good page; the key
        // index still leads to its rows.
        Salvage{"GarbageOverEveryLeafPageButTheSecondToLast",
                [](const std::string& path, const std::vector<Page>& pages) {
                    std::vector<Page> hit = PagesOfType(pages, "leaf");
                    // Takes the second-to-last leaf off the list of pages to ruin: of leaves A to
                    // F, only E stays readable.
                    hit.erase(hit.end() - 2);
                    Scribble(path, hit);
                    return CellsOn(hit);
                }},
        Salvage{"GarbageOverAnOverflowPageOfOneLongValue",
                [](const std::string& path, const std::vector<Page>& pages) {
                    // Only MP_IMP_LIST, with its 9000 characters, is long enough to need overflow
                    // pages, so one ruined overflow page costs exactly one row. The leaf page
                    // holding the start of that row is untouched, and its other rows must survive.
                    Scribble(path, {PagesOfType(pages, "overflow").front()});
                    return 1;
                }},
        Salvage{"TruncatedToHalf",
                [](const std::string& path, const std::vector<Page>& pages) {
                    return CutAt(path, pages, HalfwayPastTheInnerPages(path, pages));
                }},
        // The rows of the page cut in two would read as zeros past the cut: it counts as lost.
        Salvage{"CutInTheMiddleOfAPage",
                [](const std::string& path, const std::vector<Page>& pages) {
                    // Moves the same cut a third of a page further, so the file ends inside a page
                    // and its length is no multiple of the page size.
                    return CutAt(path, pages, HalfwayPastTheInnerPages(path, pages) + PageSizeOf(path) / 3);
                }}),
    [](const testing::TestParamInfo<Salvage>& info) { return std::string(info.param.name); });

// A run killed after its last save leaves its newest frames in the log beside the file; what
// is saved from a damaged file is the state the log completes, not the older one of the file.
TEST_F(SqlitePreferenceStoreTest, SalvageReadsTheLogOfAKilledRun) {
    WriteCareer(path_);
    // Listed while no store is open and before the new frame is written, so the pages describe the
    // saved file that is copied below.
    const std::vector<Page> leaves = PagesOfType(TablePages(path_), "leaf");
    const std::string crashed = dir_.File("crashed.db");
    {
        SqlitePreferenceStore running;
        ASSERT_TRUE(running.Open(path_));
        running.SetInt("Money", 777);  // on the last leaf, with the newest rowids
        // EndFrame and not Save: the 777 must stay out of the database file, which still holds
        // 123456 for this key.
        ASSERT_TRUE(running.EndFrame());
        // The files as a killed process leaves them: the frame is in the logs only.
        fs::copy_file(path_, crashed);
        fs::copy_file(path_ + "-wal", crashed + "-wal");
        // Copied while the store is still open, because closing it would fold the log into the
        // file and the crash would be gone.
        fs::copy_file(path_ + "-redo", crashed + "-redo");
    }
    // Damages the copy's first leaf only, away from "Money", so the changed row can be salvaged
    // and has to show the logged value.
    Scribble(crashed, {leaves.front()});

    prefs_test::LogCapture log;
    SqlitePreferenceStore store;
    ASSERT_TRUE(store.Open(crashed));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_THAT(log.Errors()[0], HasSubstr("still readable in it"));
    EXPECT_EQ(store.GetInt("Money"), 777);
    // The frame replaced a value and added no key, so the loss is exactly the rows of the ruined
    // leaf.
    EXPECT_EQ(store.Entries().size(), CareerValues().size() - static_cast<std::size_t>(leaves.front().cells));
}

TEST_F(SqlitePreferenceStoreTest, AnEarlierMovedAsideFileIsNeverOverwritten) {
    std::vector<std::string> names;
    // Both rounds can fall within one second, which is as fine as the stamp in the moved file's
    // name goes. The second file must then get a name that is still free.
    for (const char* text : {"first damaged file", "second damaged file"}) {
        prefs_test::WriteBytes(path_, text);
        SqlitePreferenceStore store;
        ASSERT_TRUE(store.Open(path_));
    }
    std::vector<std::string> contents;
    for (const std::string& name : dir_.Names())
        if (name.find(".corrupt-") != std::string::npos)
            contents.push_back(prefs_test::ReadBytes(dir_.File(name)));
    // A folder lists its files in no fixed order, so only the contents are compared.
    EXPECT_THAT(contents, testing::UnorderedElementsAre("first damaged file", "second damaged file"));
}

// The environment belongs to the whole process, so the fixture saves both variables and puts them
// back, or later tests would look for their files under the made-up paths.
class DefaultPreferencePath : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // Copied into a string, since a later setenv may invalidate getenv's pointer. An unset
            // variable is kept as nullopt, which is not the same as one set to empty text.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) Put(name.c_str(), value);
    }
    // Sets or unsets in one call: nullopt removes the variable, while an empty string leaves it
    // defined but empty. TearDown relies on this to restore either state.
    static void Put(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DefaultPreferencePath, FollowsXdgDataHomeElseTheHomeFolder) {
    struct Case {
        std::optional<std::string> dataHome;
        std::string expected;
    };
    // Only an absolute path in XDG_DATA_HOME counts. Unset, empty and relative values all fall
    // back to .local/share under the home folder, so "relative/dir" leaves no trace in the result.
    const Case cases[] = {
        {"/data/home", "/data/home/mansion/prefs.db"},
        {std::nullopt, "/home/ann/.local/share/mansion/prefs.db"},
        {"", "/home/ann/.local/share/mansion/prefs.db"},
        {"relative/dir", "/home/ann/.local/share/mansion/prefs.db"},
    };
    // Fixed for all cases, so the expected fallback does not depend on who runs the test.
    Put("HOME", "/home/ann");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataHome.value_or("(unset)"));
        Put("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(engine::DefaultPreferencePath(), c.expected);
    }
}

}  // namespace
