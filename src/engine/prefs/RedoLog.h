#pragma once
// The preference store's own log of frames: each committed frame appends one record of just
// the keys it changed, in place of SQLite's page-sized log frames (a frame changes a few dozen
// bytes, and SQLite logs every page it touches in full). The records are folded into the
// database now and then; until then every connection reads the database through them.
//
// File "<database>-redo": a header (magic, the sequence number of its first record, checksum),
// then records: payload size, sequence number, payload, CRC-32 of the three. Reading stops at
// the first record that is cut short, fails its checksum or is out of sequence: that is where a
// killed writer stopped, and what follows is never a frame that was committed.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/PreferenceValue.h"

namespace engine {

// Changes to the store, newest state per key: what a frame wrote, or what a run of frames
// wrote altogether.
struct PreferenceChanges {
    bool clearedAll = false;
    std::map<std::string, std::optional<PreferenceValue>, std::less<>> changes;  // nullopt: deleted
    bool Empty() const { return !clearedAll && changes.empty(); }
    // Adds the changes made after these.
    void Then(const PreferenceChanges& later);
};

class RedoLog {
public:
    RedoLog() = default;
    ~RedoLog();
    RedoLog(const RedoLog&) = delete;
    RedoLog& operator=(const RedoLog&) = delete;

    static std::string PathFor(const std::string& database) { return database + "-redo"; }

    // Forgets any file read so far; the next Refresh reads `path` from its start.
    void Reset(std::string path);
    void Close();

    // Reads what other connections appended since the last call into `logged` (all of it again
    // when the file was started over). With `writer` the caller holds the lock:
    // a cut or damaged end left by a killed writer is then cut off, so the next record lands
    // where a reader finds it, and a file with a damaged header is moved aside (closing it, and
    // so letting go of its lock; so does finding that another writer moved it aside). False with
    // `error` set when the file cannot be read or fixed; true with `error` set when something
    // was dropped or moved that the caller should report.
    bool Refresh(PreferenceChanges& logged, bool writer, std::string& error);
    // True when the file may hold records this connection has not read (cheap: one fstat).
    bool MayHaveChanged() const;

    // The lock that puts every connection's appends and start-overs in one order: an
    // open-file-description lock on the file itself, so two connections of one process exclude
    // each other as two processes do, and a killed process drops it. Creates the file when there
    // is none. Waits up to `timeoutMs` for another connection to let go; false with `error` set
    // when it did not, or the file cannot be opened or locked.
    bool Lock(int timeoutMs, std::string& error);
    void Unlock();
    bool Locked() const { return locked_; }

    // Appends one frame (the caller holds the lock and has refreshed), creating the file
    // when there is none. On failure nothing of the record counts and the file ends where it did.
    bool Append(const PreferenceChanges& frame, std::string& error);
    // Forces the records to the disk.
    bool Sync(std::string& error);
    // Starts the file over after its records were folded into the database (lock held,
    // refreshed): nothing is left to replay.
    bool StartOver(std::string& error);

    bool HasRecords() const { return end_ > kHeaderSize; }
    std::uint64_t NextSequence() const { return next_; }
    std::uint64_t Size() const { return end_; }
    std::uint64_t BytesWritten() const { return bytesWritten_; }

    // Every record of a log file read from its start over `logged`; used on a damaged
    // store's log, whose database is gone. Answers how many records were read.
    static int ReadAll(const std::string& path, PreferenceChanges& logged);
    // The same over the bytes of a whole file.
    static int Parse(std::string_view file, PreferenceChanges& logged);
    // The bytes of a file whose records, numbered from `base`, are `frames`.
    static std::string Image(std::uint64_t base, const std::vector<PreferenceChanges>& frames);

    static constexpr std::uint64_t kHeaderSize = 20;

private:
    bool Open(bool create, std::string& error);
    bool WriteHeader(std::uint64_t base, std::string& error);

    std::string path_;
    int fd_ = -1;
    std::uint64_t base_ = 0;  // sequence number of the file's first record; 0: no header read
    std::uint64_t end_ = 0;   // where the records read so far end
    std::uint64_t next_ = 1;  // sequence number of the next record
    std::uint64_t bytesWritten_ = 0;
    bool locked_ = false;  // held on fd_; closing the file lets go of it
};

}  // namespace engine
