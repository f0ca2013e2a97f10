/*
 * Stores impression records once each in SQLite and lets concurrent callers share the cost of a
 * commit. Add queues a pointer to its caller's record; one caller at a time becomes the writer,
 * takes a batch off the queue and hands it to the backend, while the rest wait on a condition
 * variable. SqliteBackend writes the batch in one transaction and relies on the unique index over
 * the record key to tell new rows from repeats. Two mutexes split the shared state: mutex_ for the
 * queue and connection_ for the database handle. Where both are held, mutex_ is taken first.
 */
#include "RecordStore.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unordered_set>

#include <openssl/evp.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

namespace revenue {
namespace {

using nlohmann::json;

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Two hex digits per byte, high half first, so a byte 0xaf becomes "af" and the 32-byte digest
// becomes 64 characters. The text is part of the stored keys: another spelling would no longer
// match the rows already there.
std::string Sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

// Owns one prepared statement so that each early return finalizes it. Copying is deleted because
// two owners would finalize the same pointer twice; finalizing a null pointer does nothing.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(s); }
};

// An SQL NULL comes back as an empty string. The length is asked for after the text, once the
// value is in its UTF-8 form, and is passed on so that a zero byte inside the value does not cut
// it short.
std::string Text(sqlite3_stmt* s, int column) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

class SqliteBackend final : public RecordStore::Backend {
public:
    ~SqliteBackend() override {
        {
            // The flag changes under the mutex the checkpointer holds while testing it. Otherwise
            // the wake-up could fall between its test and its sleep, and closing would wait out
            // the interval.
            std::lock_guard lock(checkpointMutex_);
            stopCheckpoints_ = true;
        }
        checkpointWake_.notify_all();
        // The thread uses members of this object, so it has to end before they go. It is not
        // joinable when Open failed early or the database is in memory.
        if (checkpointer_.joinable()) checkpointer_.join();
        // sqlite3_close refuses a connection that still has prepared statements, so the insert
        // goes first. Both calls accept null, which lets a half-opened backend be destroyed the
        // same way.
        sqlite3_finalize(insert_);
        sqlite3_close(db_);
    }

    bool Open(const std::string& path, std::string& error) {
        if (path != ":memory:") {
            std::error_code ec;
            auto status = std::filesystem::status(path, ec);
            // A path where nothing exists passes this test, and SQLite then creates the file.
            // Directories, devices and the like are turned away here with a clearer message than
            // SQLite's own.
            if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
                error = "'" + path + "' is not a regular file; the record database must be one";
                return false;
            }
        }
        // NOMUTEX turns off SQLite's own locking of the connection. It depends on RecordStore
        // holding connection_ around each use, so that two threads are not in it at once.
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            error = "cannot open the record database '" + path +
                    "': " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
            return false;
        }
        sqlite3_busy_timeout(db_, 5000);
        // WAL with NORMAL sync: a killed server keeps every record it answered "ok" for; only a
        // power loss can take the last few.
        const char* setup =
            "PRAGMA journal_mode = WAL;"
            "PRAGMA synchronous = NORMAL;"
            "CREATE TABLE IF NOT EXISTS records ("
            "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
            "  path TEXT NOT NULL,"
            "  received_at INTEGER NOT NULL,"
            "  body TEXT NOT NULL,"
            "  record_key TEXT);";
        // The order matters: the column must exist and hold its keys before the unique index is
        // built on it, and the insert prepared below names that index's column in ON CONFLICT,
        // which SQLite rejects without a matching unique index.
        if (!Exec(setup, error) || !AddKeysToOlderTable(error) ||
            !Exec("CREATE UNIQUE INDEX IF NOT EXISTS records_by_key ON records (record_key);", error)) {
            error = "'" + path + "' is not a usable record database: " + error;
            return false;
        }
        if (sqlite3_prepare_v2(db_,
                               "INSERT INTO records (record_key, path, received_at, body) VALUES (?, ?, ?, ?)"
                               " ON CONFLICT (record_key) DO NOTHING",
                               -1, &insert_, nullptr) != SQLITE_OK) {
            error = std::string("cannot prepare the record insert: ") + sqlite3_errmsg(db_);
            return false;
        }
        // Each connection to ":memory:" gets a database of its own, so a second connection would
        // have nothing to checkpoint.
        if (path != ":memory:") StartCheckpoints(path);
        return true;
    }

    // Either the whole batch is committed or none of it. The bound text is not copied
    // (SQLITE_STATIC); it stays valid because each caller of Add is blocked until its record is
    // marked done.
    bool WriteBatch(std::vector<RecordStore::PendingAdd*>& batch, std::string& error) override {
        // IMMEDIATE takes the write lock at once, so waiting for another process happens here,
        // within the busy timeout, and not halfway through the batch.
        if (!Exec("BEGIN IMMEDIATE", error)) return false;
        for (RecordStore::PendingAdd* add : batch) {
            // A statement that has been stepped must be reset before it takes new bindings.
            sqlite3_reset(insert_);
            sqlite3_bind_text(insert_, 1, add->key.data(), static_cast<int>(add->key.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert_, 2, add->path.data(), static_cast<int>(add->path.size()),
                              SQLITE_STATIC);
            sqlite3_bind_int64(insert_, 3, add->receivedAt);
            sqlite3_bind_text(insert_, 4, add->json.data(), static_cast<int>(add->json.size()),
                              SQLITE_STATIC);
            if (sqlite3_step(insert_) != SQLITE_DONE) {
                error = std::string("cannot store the record: ") + sqlite3_errmsg(db_);
                sqlite3_reset(insert_);
                // The rollback gets its own error string so that it cannot overwrite the reason
                // for the failure. Results already set for earlier records of the batch no longer
                // hold; RecordStore::Add replaces them with Failed.
                std::string ignored;
                Exec("ROLLBACK", ignored);
                return false;
            }
            // ON CONFLICT DO NOTHING ends in SQLITE_DONE as well, so the row count tells the two
            // cases apart: 1 for a new row, 0 when the key was there. This also catches two copies
            // of one record within the same batch.
            add->result = sqlite3_changes(db_) > 0 ? AddResult::Stored : AddResult::Duplicate;
        }
        sqlite3_reset(insert_);
        if (!Exec("COMMIT", error)) {
            std::string ignored;
            Exec("ROLLBACK", ignored);
            return false;
        }
        return true;
    }

    bool ForEach(const std::function<void(const StoredRecord&)>& visit, std::string& error) override {
        Statement st;
        if (sqlite3_prepare_v2(db_, "SELECT id, path, received_at, body FROM records ORDER BY id", -1, &st.s,
                               nullptr) != SQLITE_OK) {
            error = std::string("cannot read the records: ") + sqlite3_errmsg(db_);
            return false;
        }
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            StoredRecord r;
            r.id = sqlite3_column_int64(st.s, 0);
            r.path = Text(st.s, 1);
            r.receivedAt = sqlite3_column_int64(st.s, 2);
            r.json = Text(st.s, 3);
            visit(r);
        }
        // The loop ends on the last row or on an error; only SQLITE_DONE means that the visitor
        // saw the whole table.
        if (rc != SQLITE_DONE) {
            error = std::string("cannot read the records: ") + sqlite3_errmsg(db_);
            return false;
        }
        return true;
    }

    std::int64_t Count() override {
        Statement st;
        if (sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM records", -1, &st.s, nullptr) != SQLITE_OK)
            return 0;
        return sqlite3_step(st.s) == SQLITE_ROW ? sqlite3_column_int64(st.s, 0) : 0;
    }

private:
    bool Exec(const char* sql, std::string& error) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        error = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        return false;
    }

    // A database written before records had keys: add the column and key every row. A record
    // stored twice back then keeps its first row keyed; the later copies stay, without a key,
    // so nothing stored is lost and the index can still be unique.
    bool AddKeysToOlderTable(std::string& error) {
        bool hasKey = false;
        {
            Statement st;
            if (sqlite3_prepare_v2(db_, "PRAGMA table_info(records)", -1, &st.s, nullptr) != SQLITE_OK) {
                error = sqlite3_errmsg(db_);
                return false;
            }
            while (sqlite3_step(st.s) == SQLITE_ROW)
                if (Text(st.s, 1) == "record_key") hasKey = true;
        }
        // hasKey keeps its old value after the column is added, since it decides below whether the
        // rows still need keys.
        if (!hasKey && !Exec("ALTER TABLE records ADD COLUMN record_key TEXT", error)) return false;
        // Prepared after the ALTER because both statements name record_key.
        Statement unkeyed, update;
        if (sqlite3_prepare_v2(db_, "SELECT id, body FROM records WHERE record_key IS NULL ORDER BY id", -1,
                               &unkeyed.s, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db_, "UPDATE records SET record_key = ? WHERE id = ?", -1, &update.s,
                               nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
        // In a table that already had the column, rows without a key are the later copies an
        // earlier upgrade left that way, so they are not touched.
        if (!hasKey) {
            if (!Exec("BEGIN IMMEDIATE", error)) return false;
            std::unordered_set<std::string> seen;
            while (sqlite3_step(unkeyed.s) == SQLITE_ROW) {
                std::string body = Text(unkeyed.s, 1);
                json record = json::parse(body, nullptr, false);
                // A body that does not parse is wrapped as a JSON string and so gets a digest key
                // of its raw text, instead of stopping the upgrade.
                std::string key = RecordKey(record.is_discarded() ? json(body) : record);
                // Rows come in id order, so with ids 3 and 8 holding the same record, 3 gets the
                // key and 8 stays NULL. SQLite's unique indexes allow any number of NULLs.
                if (!seen.insert(key).second) continue;
                sqlite3_reset(update.s);
                sqlite3_bind_text(update.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(update.s, 2, sqlite3_column_int64(unkeyed.s, 0));
                if (sqlite3_step(update.s) != SQLITE_DONE) {
                    error = sqlite3_errmsg(db_);
                    std::string ignored;
                    Exec("ROLLBACK", ignored);
                    return false;
                }
            }
            if (!Exec("COMMIT", error)) return false;
        }
        return true;
    }

    // A commit that also checkpoints the log waits for the disk, and every request of its batch
    // with it. The writing connection never checkpoints; a connection of its own copies the
    // log into the database in the background, without holding up writers.
    void StartCheckpoints(const std::string& path) {
        std::string ignored;
        // Without this, the commit that pushes the log past SQLite's threshold would run the
        // checkpoint itself.
        Exec("PRAGMA wal_autocheckpoint = 0;", ignored);
        checkpointer_ = std::thread([this, path] {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
                SQLITE_OK) {
                sqlite3_busy_timeout(db, 100);
                std::unique_lock lock(checkpointMutex_);
                // wait_for gives false when 200 ms pass without a stop, which runs one checkpoint,
                // and true once stopCheckpoints_ is set, which ends the loop.
                while (!checkpointWake_.wait_for(lock, std::chrono::milliseconds(200),
                                                 [&] { return stopCheckpoints_; })) {
                    // The mutex is released during the checkpoint so that the destructor can set
                    // the stop flag meanwhile. PASSIVE copies what it can without waiting for
                    // readers or writers.
                    lock.unlock();
                    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
                    lock.lock();
                }
            }
            // SQLite usually hands out a handle even when opening fails, so it is closed on both
            // paths.
            sqlite3_close(db);
        });
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    std::thread checkpointer_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool stopCheckpoints_ = false;
};

}  // namespace

// The prefixes keep the two kinds of key apart: a record_id that happens to look like a digest
// cannot match a hashed record. An id that is empty, too long or not a string falls through to the
// digest. The length is counted in bytes.
std::string RecordKey(const json& record) {
    if (record.is_object()) {
        auto id = record.find("record_id");
        if (id != record.end() && id->is_string()) {
            const auto& text = id->get_ref<const std::string&>();
            if (!text.empty() && text.size() <= kMaxRecordIdLength) return "r:" + text;
        }
        json copy = record;
        copy.erase("request_timestamp");
        // The json type keeps object fields sorted by name, so {"b":1,"a":2} and {"a":2,"b":1}
        // dump to the same text and get the same key. Invalid UTF-8 is replaced, where the default
        // would throw.
        return "h:" + Sha256Hex(copy.dump(-1, ' ', false, json::error_handler_t::replace));
    }
    return "h:" + Sha256Hex(record.dump(-1, ' ', false, json::error_handler_t::replace));
}

bool IsPostgresUrl(std::string_view database) {
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

std::unique_ptr<RecordStore::Backend> OpenSqliteBackend(const std::string& path, std::string& error) {
    auto backend = std::make_unique<SqliteBackend>();
    // On failure the backend's destructor releases whatever Open had already acquired.
    if (!backend->Open(path, error)) return nullptr;
    return backend;
}

RecordStore::~RecordStore() {
    Close();
}

// The old database is closed first, so a failed Open leaves the store closed. The new backend is
// opened before any lock is taken, and a slow connection does not hold up other callers.
bool RecordStore::Open(const std::string& database, std::string& error) {
    Close();
    std::unique_ptr<Backend> backend =
        IsPostgresUrl(database) ? OpenPostgresBackend(database, error) : OpenSqliteBackend(database, error);
    if (!backend) return false;
    std::lock_guard lock(mutex_);
    // backend_ is read under mutex_ in some methods and under connection_ in others, so replacing
    // it takes both.
    std::lock_guard connection(connection_);
    backend_ = std::move(backend);
    return true;
}

void RecordStore::Close() {
    std::unique_lock lock(mutex_);
    // Lets the batch in progress finish. Records still queued are not written: once Close lets go,
    // one of their callers becomes the writer, finds no backend and fails them.
    written_.wait(lock, [&] { return !writing_; });
    std::lock_guard connection(connection_);
    backend_.reset();
}

bool RecordStore::IsOpen() const {
    std::lock_guard lock(mutex_);
    return backend_ != nullptr;
}

// Blocks until the record is committed, found to be a duplicate, or failed. PendingAdd lives on
// this stack frame and the queue holds its address, so the function must not return between the
// push and done.
AddResult RecordStore::Add(std::string_view key, std::string_view path, std::string_view json,
                           std::string& error) {
    PendingAdd add;
    add.key = key;
    add.path = path;
    add.json = json;
    add.receivedAt = UnixNow();
    std::unique_lock lock(mutex_);
    if (!backend_) {
        error = "the record database is not open";
        return AddResult::Failed;
    }
    waiting_.push_back(&add);
    while (!add.done) {
        if (writing_) {
            // Waiting releases mutex_. After waking, the loop tests both flags again, since the
            // finished batch may not have held this record or another caller may already be
            // writing.
            written_.wait(lock);
            continue;
        }
        // This caller writes everything waiting, its own record included unless an earlier
        // writer already took it.
        writing_ = true;
        // With 1500 records waiting, this batch takes 1024 and leaves 476. A writer whose own
        // record is among those left goes round the loop again.
        std::size_t take = std::min(waiting_.size(), kMaxBatch);
        std::vector<PendingAdd*> batch(waiting_.begin(), waiting_.begin() + static_cast<long>(take));
        waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<long>(take));
        // New callers can queue while the transaction runs; they form the next batch.
        lock.unlock();
        std::string batchError;
        bool ok = false;
        {
            std::lock_guard connection(connection_);
            // The backend is tested again because the store may have been closed after this record
            // was queued. In that case batchError stays empty, which selects the "closed" message
            // below.
            ok = backend_ && backend_->WriteBatch(batch, batchError);
        }
        lock.lock();
        for (PendingAdd* p : batch) {
            if (!ok) {
                p->result = AddResult::Failed;
                p->error = batchError.empty() ? "the record database is closed" : batchError;
            }
            // Set under mutex_, as the last touch of the record: once the lock is released its
            // caller may return and the pointer dangles.
            p->done = true;
        }
        // Cleared before the wake-up so that one of the woken callers can become the next writer.
        // Close waits for the same change.
        writing_ = false;
        written_.notify_all();
    }
    if (add.result == AddResult::Failed) error = add.error;
    return add.result;
}

// connection_ is held for the whole walk, so writes wait until it ends. The visitor must not call
// back into this store: the mutex is not recursive.
bool RecordStore::ForEach(const std::function<void(const StoredRecord&)>& visit, std::string& error) const {
    std::lock_guard connection(connection_);
    if (!backend_) {
        error = "the record database is not open";
        return false;
    }
    return backend_->ForEach(visit, error);
}

// A read error is not passed on; the result then holds the rows visited before it. Callers that
// must tell the difference use ForEach.
std::vector<StoredRecord> RecordStore::All() const {
    std::vector<StoredRecord> out;
    std::string error;
    ForEach([&](const StoredRecord& r) { out.push_back(r); }, error);
    return out;
}

std::int64_t RecordStore::Count() const {
    std::lock_guard connection(connection_);
    return backend_ ? backend_->Count() : 0;
}

}  // namespace revenue
