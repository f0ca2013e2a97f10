#pragma once
// The revenue server's records: one row per impression record, in arrival order, in SQLite (a
// file, or ":memory:") or in PostgreSQL ("postgresql://..." or "postgres://..."), which several
// server processes can share.
//
// Exactly once: each record has a key (RecordKey) and the table a unique index on it, so a
// record the game sends again (its acceptance was lost on the way) is answered as a duplicate
// without a second row, also when two server processes take the two copies at the same moment.
//
// Group commit: concurrent Add calls share one transaction. The first caller to find no write
// in progress writes every record waiting at that moment; the others wait for it, so under load
// one commit (the costly part) covers as many records as there are requests in flight.
// Thread-safe.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace revenue {

struct StoredRecord {
    std::int64_t id = 0;          // arrival order
    std::string path;             // the endpoint that took it
    std::int64_t receivedAt = 0;  // [Unix seconds]
    std::string json;             // the record as one line of compact JSON
};

enum class AddResult : std::uint8_t { Stored, Duplicate, Failed };

// What makes two posts the same record: its "record_id" when it has one (a string of 1 to
// kMaxRecordIdLength characters), else a digest of the record without "request_timestamp",
// the one field that changes between two sends of the same record.
std::string RecordKey(const nlohmann::json& record);
constexpr std::size_t kMaxRecordIdLength = 128;

// True for the PostgreSQL connection URLs the store takes.
bool IsPostgresUrl(std::string_view database);

class RecordStore {
public:
    // Records written in one transaction at most; a larger backlog takes several.
    static constexpr std::size_t kMaxBatch = 1024;

    struct PendingAdd {
        std::string_view key;
        std::string_view path;
        std::string_view json;
        std::int64_t receivedAt = 0;
        AddResult result = AddResult::Failed;
        std::string error;  // when Failed
        bool done = false;
    };

    // One kind of database. WriteBatch stores the batch in one transaction and sets each
    // record's result; on failure it returns false and nothing of the batch is stored.
    class Backend {
    public:
        virtual ~Backend() = default;
        virtual bool WriteBatch(std::vector<PendingAdd*>& batch, std::string& error) = 0;
        virtual bool ForEach(const std::function<void(const StoredRecord&)>& visit, std::string& error) = 0;
        virtual std::int64_t Count() = 0;
    };

    RecordStore() = default;
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // An SQLite file (created with its table when missing; it must be a regular file), ":memory:",
    // or a PostgreSQL URL (the table and its index are created when missing).
    bool Open(const std::string& database, std::string& error);
    void Close();
    bool IsOpen() const;

    AddResult Add(std::string_view key, std::string_view path, std::string_view json, std::string& error);
    // In arrival order; false (with `error`) when the table cannot be read.
    bool ForEach(const std::function<void(const StoredRecord&)>& visit, std::string& error) const;
    std::vector<StoredRecord> All() const;
    std::int64_t Count() const;

private:
    // Guards backend_ and the queue; the write itself runs outside it.
    mutable std::mutex mutex_;
    // A batch was written: its writers return, and whoever of the others wakes first writes
    // the next batch (handing that to one chosen waiter measured slower under load).
    std::condition_variable written_;
    std::vector<PendingAdd*> waiting_;
    bool writing_ = false;
    std::string lastError_;
    // Reads and the write share one connection, which is not to be used by two threads at once.
    mutable std::mutex connection_;
    std::unique_ptr<Backend> backend_;
};

std::unique_ptr<RecordStore::Backend> OpenSqliteBackend(const std::string& path, std::string& error);
// nullptr with `error` when this build has no PostgreSQL client or the server cannot be reached.
std::unique_ptr<RecordStore::Backend> OpenPostgresBackend(const std::string& url, std::string& error);

}  // namespace revenue
