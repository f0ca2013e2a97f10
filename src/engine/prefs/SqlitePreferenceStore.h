#pragma once
// The persistent preference store: one SQLite database in write-ahead-log mode, and a log of
// frames of its own beside it (RedoLog).
//
// Writes are kept in memory until EndFrame(), which appends them as one record to the frame
// log, so a frame's writes land together or not at all: a process killed at any moment reopens
// with the state of the last committed frame. A frame changes a few dozen bytes; the record
// holds just those, where a SQLite commit would log every page it touched. The frame's record
// is appended under the log's own lock (the frame holds it from its first write), so every
// connection, in this process or another, appends to the one log in order; the database is
// not locked for it. Every connection reads the database through the log. When the log has
// grown past a limit, and at Save() and Close(), its records are folded into the database in
// one commit under SQLite's write lock and the log's, and it starts over.
//
// Appends are not flushed (like synchronous=NORMAL: a power loss can cost recent frames, never
// mix two); a fold flushes the log before it commits, and Save() checkpoints the database
// file, which fsyncs it, so saved values survive a power loss too.
//
// When another connection holds the lock, or the disk is full, the frame's writes stay
// in memory: the store keeps serving reads from them and writes them at the next EndFrame or
// Save instead of losing them.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/prefs/IPreferenceStore.h"
#include "engine/prefs/RedoLog.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// $XDG_DATA_HOME/mansion/prefs.db when XDG_DATA_HOME is an absolute path, else
// ~/.local/share/mansion/prefs.db.
std::string DefaultPreferencePath();

struct SqlitePreferenceOptions {
    // How long a write, commit or save waits for another connection holding the log's or the
    // database's lock before it gives up for this frame [milliseconds]. The frame waits that long, so the
    // game keeps it short; a command-line tool can wait longer.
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
    // "<path>.corrupt-<UTC timestamp>" with its -wal/-shm/-redo, and a fresh store is started.
    // When the file is a damaged store of ours, every row that can still be read from it, and
    // the frames of its log, are copied into the fresh store first (the log line says how many).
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

    // What the store has written since it was opened: frames that stored something, and the
    // bytes that went to the disk for them: frame records, the database's write-ahead log when
    // they are folded, and the checkpoints that copy it into the file.
    struct WriteStats {
        std::uint64_t commits = 0;
        std::uint64_t logBytes = 0;
        std::uint64_t folds = 0;
    };
    WriteStats Written() const;

private:
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

    bool PrepareStatements();
    bool InTransaction() const;
    bool Lock();
    bool LockDatabase();
    void HoldLock();
    bool CatchUp(bool locked) const;
    std::optional<PreferenceValue> Lookup(std::string_view key) const;
    bool WriteChange(std::string_view key, const std::optional<PreferenceValue>& value);
    bool WriteChanges(const PreferenceChanges& changes);
    bool Commit();
    bool Fold();
    void Checkpointed(int copiedFrames);
    void ReportFailure(std::string_view what) const;
    void ReportFailure(std::string_view what, const std::string& reason) const;

    sqlite3* db_ = nullptr;
    std::string path_;
    Statement begin_, commit_, rollback_, select_, selectAll_, upsert_, delete_, deleteAll_;
    PreferenceChanges pending_;  // this frame's writes, not in the log yet
    // The net of the log's records: what the database lacks. Refreshed from the file before
    // reads, so frames other connections logged show too.
    mutable PreferenceChanges logged_;
    mutable RedoLog log_;
    bool waiting_ = false;  // the lock was refused this frame
    int busyTimeoutMs_ = SqlitePreferenceOptions{}.busyTimeoutMs;
    // A failure was logged and no commit has succeeded since; keeps the log to one line per
    // outage instead of one per frame.
    mutable bool failing_ = false;
    // For Written(): frames appended to SQLite's log, and how many it holds now.
    static constexpr int kAutoCheckpointFrames = 1000;  // SQLite's default
    static int OnLogCommitted(void* self, sqlite3* db, const char* name, int frames);
    std::uint64_t commits_ = 0;
    std::uint64_t folds_ = 0;
    std::uint64_t logFrames_ = 0;
    std::uint64_t checkpointedFrames_ = 0;
    int framesInLog_ = 0;
    int checkpointsInLog_ = 0;  // of framesInLog_, those a checkpoint has copied
    int pageSize_ = 4096;
    // The frame log is folded into the database once it is this long [bytes]: a few minutes of
    // play, read again in well under a millisecond when the store opens.
    static constexpr std::uint64_t kFoldLogBytes = 64 * 1024;
};

}  // namespace engine
