#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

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
    std::string path_ = dir_.File("prefs.db");
};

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
    ASSERT_TRUE(game.Open(path_, {.busyTimeoutMs = 1}));
    ASSERT_TRUE(tool.Open(path_));
    game.SetInt("Keep", 1);
    game.SetInt("Gone", 2);
    ASSERT_TRUE(game.EndFrame());

    tool.SetInt("Other", 3);  // the tool's open frame now holds the write lock
    prefs_test::LogCapture log;
    game.SetInt("Coin", 7);
    game.DeleteKey("Gone");
    EXPECT_EQ(game.GetInt("Coin"), 7);
    EXPECT_FALSE(game.HasKey("Gone"));
    EXPECT_FALSE(game.EndFrame());
    game.SetInt("Coin", 8);
    EXPECT_FALSE(game.EndFrame());
    ASSERT_EQ(log.Errors().size(), 1u) << "one line per outage, not one per frame";
    EXPECT_THAT(log.Errors()[0], HasSubstr(path_));

    ASSERT_TRUE(tool.EndFrame());
    EXPECT_TRUE(game.EndFrame());
    EXPECT_EQ(log.Lines(engine::LogType::Info).size(), 1u);

    SqlitePreferenceStore reader;
    ASSERT_TRUE(reader.Open(path_));
    EXPECT_EQ(reader.Entries(), (std::vector<PreferenceEntry>{{"Coin", PreferenceValue{8}},
                                                              {"Keep", PreferenceValue{1}},
                                                              {"Other", PreferenceValue{3}}}));
}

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

    store.SetInt("Coin", 2);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(IntInCopyOfMainFile(path_, dir_.File("after-save.db")), 2);
}

TEST_F(SqlitePreferenceStoreTest, AFrameThatStoresOnlyWhatIsThereCommitsNothing) {
    struct Case {
        const char* what;
        PreferenceValue stored, written;
        bool commits;
    };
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
        SqlitePreferenceStore::WriteStats before = store.Written();
        store.Set("Key", c.written);
        ASSERT_TRUE(store.EndFrame());
        SqlitePreferenceStore::WriteStats after = store.Written();
        EXPECT_EQ(after.commits - before.commits, c.commits ? 1u : 0u);
        EXPECT_EQ(after.logBytes > before.logBytes, c.commits);
        std::optional<PreferenceValue> found = store.Find("Key");
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->index(), c.written.index());
        EXPECT_EQ(engine::FormatPreferenceValue(*found), engine::FormatPreferenceValue(c.written));
    }
}

TEST_F(SqlitePreferenceStoreTest, AFrameChangingOneSmallValueLogsAFractionOfADefaultPage) {
    SqlitePreferenceStore store;
    ASSERT_TRUE(store.Open(path_));
    for (int i = 0; i < 200; ++i) store.SetString("AI_" + std::to_string(i), "12.25,0,-3.5");
    store.SetInt("Money", 3000);
    ASSERT_TRUE(store.EndFrame());
    SqlitePreferenceStore::WriteStats before = store.Written();
    store.SetInt("Money", 3001);
    ASSERT_TRUE(store.EndFrame());
    // A default 4 KiB page alone would put 4,120 bytes into the log.
    EXPECT_LT(store.Written().logBytes - before.logBytes, 1500u);
}

TEST_F(SqlitePreferenceStoreTest, AStoreWithLargerPagesKeepsThemAndItsValues) {
    // Written as an older build did: the default pages of 4 KiB.
    sqlite3* db = nullptr;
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
    store.Close();
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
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
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(store.GetInt("Level", 0), 7);
    EXPECT_EQ(store.GetInt("Money", 0), 1234);
    EXPECT_EQ(store.GetString("MP_IMP_LIST", "x"), "[]");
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
    const std::string nested = dir_.File("a/b/c/prefs.db");
    SqlitePreferenceStore store;
    ASSERT_TRUE(store.Open(nested));
    store.SetInt("Level", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(fs::is_regular_file(nested));
}

TEST_F(SqlitePreferenceStoreTest, APathThatIsAFolderIsLeftAloneAndValuesLiveInMemory) {
    fs::create_directories(path_);
    prefs_test::LogCapture log;
    SqlitePreferenceStore store;
    EXPECT_FALSE(store.Open(path_));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_THAT(log.Errors()[0], HasSubstr(path_));
    EXPECT_TRUE(fs::is_directory(path_));

    store.SetInt("Coin", 3);
    EXPECT_EQ(store.GetInt("Coin"), 3);
    EXPECT_FALSE(store.EndFrame());
    EXPECT_EQ(store.GetInt("Coin"), 3);
}

void CreateRawDatabase(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

void CreateStoreWithManyKeys(const std::string& path) {
    SqlitePreferenceStore store;
    ASSERT_TRUE(store.Open(path));
    for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'v'));
    store.Close();
}

struct Damage {
    const char* name;
    std::function<void(const std::string& path)> make;
    bool withLogFiles;  // leaves stray -wal and -shm files beside it too
};

std::string DamageName(const testing::TestParamInfo<Damage>& info) {
    return info.param.name;
}
void PrintTo(const Damage& damage, std::ostream* os) {
    *os << damage.name;
}

class DamagedDatabase : public SqlitePreferenceStoreTest, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedDatabase, IsReportedMovedAsideWholeAndReplacedByAFreshStore) {
    const Damage& damage = GetParam();
    damage.make(path_);
    const std::string original = prefs_test::ReadBytes(path_);
    if (damage.withLogFiles) {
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
        ASSERT_TRUE(
            std::regex_search(line, match, std::regex("moved it to '([^']*\\.corrupt-\\d{8}T\\d{6}Z)'")))
            << line;
        moved = match[1];

        EXPECT_TRUE(store.Entries().empty());
        store.SetInt("Level", 2);
        ASSERT_TRUE(store.EndFrame());
    }
    EXPECT_TRUE(prefs_test::ReadBytes(moved) == original) << "the moved file must keep every byte";
    if (damage.withLogFiles) {
        EXPECT_TRUE(prefs_test::ReadBytes(moved + "-wal") == "stray log");
        // The shared-memory index holds no data; SQLite may rebuild it while looking.
        EXPECT_TRUE(fs::exists(moved + "-shm"));
    }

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
                                                    std::string bytes = "SQLite format 3";
                                                    bytes.push_back('\0');
                                                    for (int i = 0; i < 8192; ++i)
                                                        bytes.push_back(static_cast<char>(i * 37 + 11));
                                                    prefs_test::WriteBytes(path, bytes);
                                                },
                                                false},
                                         Damage{"AnotherProgramsDatabase",
                                                [](const std::string& path) {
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
                                                    const std::size_t pageSize = 4096;
                                                    ASSERT_GT(bytes.size(), 3 * pageSize);
                                                    for (std::size_t i = 0; i < 16; ++i)
                                                        bytes[pageSize + i] = bytes[2 * pageSize + i] =
                                                            '\xA5';
                                                    prefs_test::WriteBytes(path, bytes);
                                                },
                                                true},
                                         Damage{"TruncatedFile",
                                                [](const std::string& path) {
                                                    CreateStoreWithManyKeys(path);
                                                    fs::resize_file(path, fs::file_size(path) / 2);
                                                },
                                                false}),
                         DamageName);

TEST_F(SqlitePreferenceStoreTest, AnEarlierMovedAsideFileIsNeverOverwritten) {
    std::vector<std::string> names;
    for (const char* text : {"first damaged file", "second damaged file"}) {
        prefs_test::WriteBytes(path_, text);
        SqlitePreferenceStore store;
        ASSERT_TRUE(store.Open(path_));
    }
    std::vector<std::string> contents;
    for (const std::string& name : dir_.Names())
        if (name.find(".corrupt-") != std::string::npos)
            contents.push_back(prefs_test::ReadBytes(dir_.File(name)));
    EXPECT_THAT(contents, testing::UnorderedElementsAre("first damaged file", "second damaged file"));
}

class DefaultPreferencePath : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) Put(name.c_str(), value);
    }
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
    const Case cases[] = {
        {"/data/home", "/data/home/mansion/prefs.db"},
        {std::nullopt, "/home/ann/.local/share/mansion/prefs.db"},
        {"", "/home/ann/.local/share/mansion/prefs.db"},
        {"relative/dir", "/home/ann/.local/share/mansion/prefs.db"},
    };
    Put("HOME", "/home/ann");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataHome.value_or("(unset)"));
        Put("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(engine::DefaultPreferencePath(), c.expected);
    }
}

}  // namespace
