#pragma once
// The revenue server's records: one SQLite table, one row per accepted impression record,
// in arrival order. Thread-safe (the server answers on several threads).
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace revenue {

struct StoredRecord {
    std::int64_t id = 0;          // arrival order
    std::string path;             // the endpoint that took it
    std::int64_t receivedAt = 0;  // [Unix seconds]
    std::string json;             // the record as one line of compact JSON
};

class RecordStore {
public:
    RecordStore() = default;
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Creates the file and its table when missing. ":memory:" keeps the records in memory.
    bool Open(const std::string& path, std::string& error);
    void Close();
    bool IsOpen() const;

    bool Add(std::string_view path, std::string_view json, std::string& error);
    // In arrival order; false (with `error`) when the table cannot be read.
    bool ForEach(const std::function<void(const StoredRecord&)>& visit, std::string& error) const;
    std::vector<StoredRecord> All() const;
    std::int64_t Count() const;

private:
    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::string path_;
};

}  // namespace revenue
