// The record store in PostgreSQL, over libpq. Several server processes share one database:
// the unique index on record_key decides which of two concurrent copies of a record is stored.
#include <algorithm>
#include <string>
#include <unordered_set>

#include "RecordStore.h"

#ifdef REVENUE_WITH_POSTGRES
#include <libpq-fe.h>
#endif

namespace revenue {

#ifndef REVENUE_WITH_POSTGRES

std::unique_ptr<RecordStore::Backend> OpenPostgresBackend(const std::string&, std::string& error) {
    error = "this revenue-server was built without PostgreSQL (install libpq-dev and build again)";
    return nullptr;
}

#else

namespace {

// The URL as it may be shown: a password in it stays out of messages and logs.
std::string Redacted(const std::string& url) {
    std::size_t scheme = url.find("://");
    std::size_t at = url.find('@', scheme == std::string::npos ? 0 : scheme + 3);
    if (scheme == std::string::npos || at == std::string::npos) return url;
    std::size_t colon = url.find(':', scheme + 3);
    if (colon == std::string::npos || colon > at) return url;
    return url.substr(0, colon) + ":***" + url.substr(at);
}

struct Result {
    PGresult* r = nullptr;
    explicit Result(PGresult* result) : r(result) {}
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result() { PQclear(r); }
    bool Ok() const {
        ExecStatusType s = PQresultStatus(r);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_SINGLE_TUPLE;
    }
    std::string State() const {
        const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        return s ? s : "";
    }
};

// Two processes that write overlapping batches wait on each other's rows: in opposite orders
// that is a deadlock, which the server breaks by failing one of them. Batches go in key order,
// and a transaction that still loses such a race is tried again.
constexpr int kAttempts = 5;

class PostgresBackend final : public RecordStore::Backend {
public:
    ~PostgresBackend() override { PQfinish(conn_); }

    bool Open(const std::string& url, std::string& error) {
        url_ = Redacted(url);
        conn_ = PQconnectdb(url.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            error = "cannot connect to the record database " + url_ + ": " + Message();
            return false;
        }
        // "already exists, skipping" is no news to a server that starts on its own table.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
        // Two servers starting together would both create the table; the lock lets one do it.
        const char* setup =
            "SELECT pg_advisory_lock(7265766);"
            "CREATE TABLE IF NOT EXISTS records ("
            "  id BIGSERIAL PRIMARY KEY,"
            "  path TEXT NOT NULL,"
            "  received_at BIGINT NOT NULL,"
            "  body TEXT NOT NULL,"
            "  record_key TEXT);"
            "CREATE UNIQUE INDEX IF NOT EXISTS records_by_key ON records (record_key);"
            "SELECT pg_advisory_unlock(7265766);";
        Result r(PQexec(conn_, setup));
        if (!r.Ok()) {
            error = url_ + " is not a usable record database: " + Message();
            return false;
        }
        return true;
    }

    bool WriteBatch(std::vector<RecordStore::PendingAdd*>& batch, std::string& error) override {
        std::vector<RecordStore::PendingAdd*> ordered = batch;
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto* a, const auto* b) { return a->key < b->key; });
        std::string sql = "INSERT INTO records (record_key, path, received_at, body) VALUES ";
        std::vector<std::string> texts;
        texts.reserve(ordered.size() * 4);
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            if (i > 0) sql += ',';
            std::size_t p = i * 4;
            sql += "($" + std::to_string(p + 1) + ",$" + std::to_string(p + 2) + ",$" +
                   std::to_string(p + 3) + "::bigint,$" + std::to_string(p + 4) + ")";
            texts.emplace_back(ordered[i]->key);
            texts.emplace_back(ordered[i]->path);
            texts.emplace_back(std::to_string(ordered[i]->receivedAt));
            texts.emplace_back(ordered[i]->json);
        }
        sql += " ON CONFLICT (record_key) DO NOTHING RETURNING record_key";
        std::vector<const char*> values;
        values.reserve(texts.size());
        for (const std::string& t : texts) values.push_back(t.c_str());

        for (int attempt = 1;; ++attempt) {
            if (PQstatus(conn_) != CONNECTION_OK) PQreset(conn_);
            Result r(PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                  nullptr, nullptr, 0));
            if (r.Ok()) {
                std::unordered_set<std::string> inserted;
                for (int row = 0; row < PQntuples(r.r); ++row) inserted.insert(PQgetvalue(r.r, row, 0));
                // A record twice in one batch: the first copy is the stored one.
                for (RecordStore::PendingAdd* add : batch) {
                    auto it = inserted.find(std::string(add->key));
                    add->result = it != inserted.end() ? AddResult::Stored : AddResult::Duplicate;
                    if (it != inserted.end()) inserted.erase(it);
                }
                return true;
            }
            std::string state = r.State();
            bool retry = state == "40P01" || state == "40001" || PQstatus(conn_) != CONNECTION_OK;
            if (!retry || attempt == kAttempts) {
                error = "cannot store the record in " + url_ + ": " + Message();
                return false;
            }
        }
    }

    bool ForEach(const std::function<void(const StoredRecord&)>& visit, std::string& error) override {
        // Row by row: a table of millions is never held in memory at once.
        if (!PQsendQuery(conn_, "SELECT id, path, received_at, body FROM records ORDER BY id") ||
            !PQsetSingleRowMode(conn_)) {
            error = "cannot read the records from " + url_ + ": " + Message();
            return false;
        }
        bool ok = true;
        while (PGresult* raw = PQgetResult(conn_)) {
            Result r(raw);
            ExecStatusType s = PQresultStatus(raw);
            if (s == PGRES_SINGLE_TUPLE) {
                StoredRecord rec;
                rec.id = std::stoll(PQgetvalue(raw, 0, 0));
                rec.path = PQgetvalue(raw, 0, 1);
                rec.receivedAt = std::stoll(PQgetvalue(raw, 0, 2));
                rec.json.assign(PQgetvalue(raw, 0, 3), static_cast<std::size_t>(PQgetlength(raw, 0, 3)));
                if (ok) visit(rec);
            } else if (s != PGRES_TUPLES_OK) {
                error = "cannot read the records from " + url_ + ": " + Message();
                ok = false;
            }
        }
        return ok;
    }

    std::int64_t Count() override {
        Result r(PQexec(conn_, "SELECT COUNT(*) FROM records"));
        return r.Ok() && PQntuples(r.r) == 1 ? std::stoll(PQgetvalue(r.r, 0, 0)) : 0;
    }

private:
    std::string Message() const {
        std::string m = PQerrorMessage(conn_);
        while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
        std::replace(m.begin(), m.end(), '\n', ' ');
        return m;
    }

    PGconn* conn_ = nullptr;
    std::string url_;
};

}  // namespace

std::unique_ptr<RecordStore::Backend> OpenPostgresBackend(const std::string& url, std::string& error) {
    auto backend = std::make_unique<PostgresBackend>();
    if (!backend->Open(url, error)) return nullptr;
    return backend;
}

#endif

}  // namespace revenue
