#pragma once
// The persistent preference store: one SQLite database in write-ahead-log mode.
//
// Writes go into a transaction that the first write of a frame opens and EndFrame() commits,
// so a frame's writes land together or not at all: a process killed at any moment reopens
// with the state of the last committed frame. Commits use synchronous=NORMAL (no fsync per
// frame); Save() commits and then checkpoints the log into the database file, which fsyncs
// the log before copying and the file after it, so saved values survive a power loss too.
//
// The frame's writes are also kept in memory until their commit succeeds. When another
// process holds the database lock, or the disk is full, the store keeps serving reads from
// them and writes them again at the next EndFrame/Save instead of losing them.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/prefs/IPreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// $XDG_DATA_HOME/mansion/prefs.db when XDG_DATA_HOME is an absolute path, else
// ~/.local/share/mansion/prefs.db.
std::string DefaultPreferencePath();

struct SqlitePreferenceOptions {
    // How long a write, commit or save waits for another process holding the database lock
    // before it gives up for this frame [milliseconds]. The frame waits that long, so the game
    // keeps it short; a command-line tool can wait longer.
    int busyTimeoutMs = 20;
};

class SqlitePreferenceStore final : public IPreferenceStore {
public:
    SqlitePreferenceStore();
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    // Opens or creates the database, creating its folders. A file that is not a preference
    // database (not SQLite, damaged, another schema) is logged, moved aside to
    // "<path>.corrupt-<UTC timestamp>" with its -wal/-shm, and a fresh store is started. When
    // the file is a damaged store of ours, every row that can still be read from it is copied
    // into the fresh store first (the log line says how many).
    // False when no database could be opened at all (logged); the store then still works,
    // but its values live in memory only.
    bool Open(const std::string& path, SqlitePreferenceOptions options = {});
    // Commits the open frame and closes the database. The destructor does the same.
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    const std::string& Path() const { return path_; }

    std::optional<PreferenceValue> Find(std::string_view key) const override;
    void Set(std::string_view key, PreferenceValue value) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    bool Save() override;
    bool EndFrame() override;
    std::vector<PreferenceEntry> Entries() const override;

    // What the store has written since it was opened: commits that stored something, and the
    // bytes those put into the write-ahead log.
    struct WriteStats {
        std::uint64_t commits = 0;
        std::uint64_t logBytes = 0;
    };
    WriteStats Written() const;

private:
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

    // Everything written since the last successful commit, newest state per key.
    struct PendingWrites {
        bool clearedAll = false;
        std::map<std::string, std::optional<PreferenceValue>, std::less<>> changes;  // nullopt: deleted
        bool Empty() const { return !clearedAll && changes.empty(); }
    };

    bool PrepareStatements();
    bool InTransaction() const;
    bool ReadyToWrite();
    bool WriteChange(std::string_view key, const std::optional<PreferenceValue>& value);
    bool WritePending();
    bool Commit();
    void ReportFailure(std::string_view what) const;

    sqlite3* db_ = nullptr;
    std::string path_;
    Statement begin_, commit_, rollback_, select_, selectAll_, upsert_, delete_, deleteAll_;
    PendingWrites pending_;
    // The open transaction lacks some of pending_ (a write failed): the next commit rolls it
    // back and writes pending_ again from the start.
    bool dbBehind_ = false;
    // A failure was logged and no commit has succeeded since; keeps the log to one line per
    // outage instead of one per frame.
    mutable bool failing_ = false;
    // For Written(): frames appended to the log, and how many it holds now.
    static constexpr int kAutoCheckpointFrames = 1000;  // SQLite's default
    static int OnLogCommitted(void* self, sqlite3* db, const char* name, int frames);
    std::uint64_t commits_ = 0;
    std::uint64_t logFrames_ = 0;
    int framesInLog_ = 0;
    int pageSize_ = 4096;
};

}  // namespace engine
