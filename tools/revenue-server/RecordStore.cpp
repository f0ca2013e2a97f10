#include "RecordStore.h"

#include <chrono>

#include <sqlite3.h>

namespace revenue {
namespace {

struct Statement {
    sqlite3_stmt* s = nullptr;
    ~Statement() { sqlite3_finalize(s); }
};

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

RecordStore::~RecordStore() {
    Close();
}

bool RecordStore::Open(const std::string& path, std::string& error) {
    std::lock_guard lock(mutex_);
    if (db_ != nullptr) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error =
            "cannot open the record database '" + path + "': " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 2000);
    // WAL with NORMAL sync: a killed server keeps every record it answered "ok" for; only a
    // power loss can take the last few.
    const char* setup =
        "PRAGMA journal_mode = WAL;"
        "PRAGMA synchronous = NORMAL;"
        "CREATE TABLE IF NOT EXISTS records ("
        "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
        "  path TEXT NOT NULL,"
        "  received_at INTEGER NOT NULL,"
        "  body TEXT NOT NULL);";
    char* message = nullptr;
    if (sqlite3_exec(db, setup, nullptr, nullptr, &message) != SQLITE_OK) {
        error = "'" + path + "' is not a usable record database: " + (message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    path_ = path;
    return true;
}

void RecordStore::Close() {
    std::lock_guard lock(mutex_);
    if (db_ != nullptr) sqlite3_close(db_);
    db_ = nullptr;
}

bool RecordStore::IsOpen() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

bool RecordStore::Add(std::string_view path, std::string_view json, std::string& error) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) {
        error = "the record database is not open";
        return false;
    }
    Statement st;
    if (sqlite3_prepare_v2(db_, "INSERT INTO records (path, received_at, body) VALUES (?, ?, ?)", -1, &st.s,
                           nullptr) != SQLITE_OK) {
        error = std::string("cannot store the record: ") + sqlite3_errmsg(db_);
        return false;
    }
    sqlite3_bind_text(st.s, 1, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st.s, 2, UnixNow());
    sqlite3_bind_text(st.s, 3, json.data(), static_cast<int>(json.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st.s) != SQLITE_DONE) {
        error = std::string("cannot store the record: ") + sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

bool RecordStore::ForEach(const std::function<void(const StoredRecord&)>& visit, std::string& error) const {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) {
        error = "the record database is not open";
        return false;
    }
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
        auto text = [&](int column) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st.s, column));
            return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st.s, column)))
                     : std::string();
        };
        r.path = text(1);
        r.receivedAt = sqlite3_column_int64(st.s, 2);
        r.json = text(3);
        visit(r);
    }
    if (rc != SQLITE_DONE) {
        error = std::string("cannot read the records: ") + sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

std::vector<StoredRecord> RecordStore::All() const {
    std::vector<StoredRecord> out;
    std::string error;
    ForEach([&](const StoredRecord& r) { out.push_back(r); }, error);
    return out;
}

std::int64_t RecordStore::Count() const {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return 0;
    Statement st;
    if (sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM records", -1, &st.s, nullptr) != SQLITE_OK) return 0;
    return sqlite3_step(st.s) == SQLITE_ROW ? sqlite3_column_int64(st.s, 0) : 0;
}

}  // namespace revenue
