#include "engine/prefs/SqlitePreferenceStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// 'MNSP' in the database header marks the file as ours; user_version is the schema version.
constexpr int kApplicationId = 0x4D4E5350;
constexpr int kSchemaVersion = 2;

// Floats are REAL (a float widens to double exactly); NaN becomes NULL because SQLite stores
// NaN as NULL. The CHECK keeps a hand-edited row from holding a value its type cannot read.
// An ordinary rowid table: values can be large (the stored impression queue), and a table
// clustered on its key would move every big value whenever any key is written.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value, "
    "CHECK ((type = 0 AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)"
    " OR (type = 1 AND typeof(value) IN ('real', 'null'))"
    " OR (type = 2 AND typeof(value) = 'text')))";
// Schema 1 had the same table clustered on its key; such files are converted on open.
const std::string kCreateTableV1 = std::string(kCreateTable) + " WITHOUT ROWID";

enum class OpenOutcome { Ok, Corrupt, Failed };

// A damaged or foreign file is moved aside; anything else (a lock held too long, no space,
// no permission) leaves the file alone, since it may be perfectly good.
OpenOutcome Classify(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? OpenOutcome::Corrupt : OpenOutcome::Failed;
}

std::string ErrorText(sqlite3* db, int rc) {
    return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// Runs sql and returns its first column of the first row (empty when there is no row).
int QueryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    out.clear();
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            if (text != nullptr)
                out.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return rc;
}

enum class SchemaState { Fresh, Ours, Version1, Foreign };

int CheckSchema(sqlite3* db, SchemaState& state, std::string& reason) {
    std::string applicationId, version, objects, tableSql;
    int rc = SQLITE_OK;
    if ((rc = QueryText(db, "PRAGMA application_id", applicationId)) != SQLITE_OK ||
        (rc = QueryText(db, "PRAGMA user_version", version)) != SQLITE_OK ||
        (rc = QueryText(db, "SELECT count(*) FROM sqlite_schema", objects)) != SQLITE_OK ||
        (rc = QueryText(db, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'",
                        tableSql)) != SQLITE_OK)
        return rc;
    if (applicationId == "0" && version == "0" && objects == "0") {
        state = SchemaState::Fresh;
    } else if (applicationId != std::to_string(kApplicationId)) {
        state = SchemaState::Foreign;
        reason = "not a preference database (application id " + applicationId + ")";
    } else if (version == "1" && tableSql == kCreateTableV1) {
        state = SchemaState::Version1;
    } else if (version != std::to_string(kSchemaVersion)) {
        state = SchemaState::Foreign;
        reason = "unknown schema version " + version;
    } else if (tableSql != kCreateTable) {
        state = SchemaState::Foreign;
        reason = tableSql.empty() ? "the prefs table is missing" : "the prefs table has another layout";
    } else {
        state = SchemaState::Ours;
    }
    return SQLITE_OK;
}

int CreateSchema(sqlite3* db) {
    const std::string sql = std::string(kCreateTable) +
                            "; PRAGMA application_id = " + std::to_string(kApplicationId) +
                            "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// Opens path and proves it is a healthy preference database, creating the schema in an empty
// one. On Ok, db holds the connection; otherwise it is closed and reason says why.
OpenOutcome OpenVerified(const std::string& path, const SqlitePreferenceOptions& options, sqlite3*& db,
                         std::string& reason, bool& created) {
    db = nullptr;
    created = false;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](int code, std::string why) {
        reason = std::move(why);
        sqlite3_close(db);
        db = nullptr;
        return Classify(code);
    };
    if (rc != SQLITE_OK) return fail(rc, ErrorText(db, rc));
    sqlite3_busy_timeout(db, options.busyTimeoutMs);
    // Until the file is proven healthy, closing must not checkpoint: that would fold the log
    // into a damaged file (and delete the log) before the pair is moved aside.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));

    std::string result;
    if ((rc = QueryText(db, "PRAGMA quick_check(1)", result)) != SQLITE_OK)
        return fail(rc, ErrorText(db, rc));
    if (result != "ok") {
        std::replace(result.begin(), result.end(), '\n', ' ');  // the log line stays one line
        return fail(SQLITE_CORRUPT, "integrity check failed: " + result);
    }

    SchemaState state = SchemaState::Fresh;
    if ((rc = CheckSchema(db, state, reason)) != SQLITE_OK) return fail(rc, ErrorText(db, rc));
    if (state == SchemaState::Foreign) return fail(SQLITE_NOTADB, reason);

    // A new file gets small pages: every commit appends each page it touched to the log in
    // full, and a frame's commit touches one or two rows of a few dozen bytes. Only an empty
    // file, before it is in write-ahead mode, takes a page size; older stores keep theirs.
    if (state == SchemaState::Fresh &&
        (rc = sqlite3_exec(db, "PRAGMA page_size = 512", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(rc, ErrorText(db, rc));
    if ((rc = QueryText(db, "PRAGMA journal_mode = WAL", result)) != SQLITE_OK)
        return fail(rc, ErrorText(db, rc));
    if (result != "wal")
        return fail(SQLITE_CANTOPEN, "cannot use write-ahead logging (journal mode " + result + ")");
    // The database commits only when the frame log is folded into it, and the log is started
    // over after that: the fold must be on the disk first.
    if ((rc = sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(rc, ErrorText(db, rc));

    if (state == SchemaState::Version1) {
        const std::string migrate =
            "BEGIN IMMEDIATE; ALTER TABLE prefs RENAME TO prefs_v1; " + std::string(kCreateTable) +
            "; INSERT INTO prefs(key, type, value) SELECT key, type, value FROM prefs_v1;"
            " DROP TABLE prefs_v1; PRAGMA user_version = " +
            std::to_string(kSchemaVersion) + "; COMMIT;";
        if ((rc = sqlite3_exec(db, migrate.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
            std::string why = ErrorText(db, rc);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(rc, "converting the schema-1 table failed: " + why);
        }
        state = SchemaState::Ours;
    }
    if (state == SchemaState::Fresh) {
        // Re-checked under the write lock: another process may have created it meanwhile.
        if ((rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)) != SQLITE_OK)
            return fail(rc, ErrorText(db, rc));
        if ((rc = CheckSchema(db, state, reason)) == SQLITE_OK && state == SchemaState::Fresh) {
            rc = CreateSchema(db);
            created = true;
        }
        if (rc == SQLITE_OK && state != SchemaState::Foreign)
            rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK || state == SchemaState::Foreign) {
            std::string why = rc != SQLITE_OK ? ErrorText(db, rc) : reason;
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(rc != SQLITE_OK ? rc : SQLITE_NOTADB, why);
        }
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, static_cast<int*>(nullptr));
    return OpenOutcome::Ok;
}

std::string UtcTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Renames the database and its companions to "<path>.corrupt-<timestamp>[-n]" and returns the
// new database name, or empty when the file could not be moved. The log goes along: left in
// place it would be replayed into the fresh database.
std::string MoveAside(const std::string& path, std::string& reason) {
    std::error_code ec;
    std::string base = path + ".corrupt-" + UtcTimestamp();
    std::string target = base;
    for (int n = 1; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(path, target, ec);
    if (ec) {
        reason = "cannot rename it: " + ec.message();
        return {};
    }
    for (const char* suffix : {"-wal", "-journal", "-shm", "-redo"}) {
        if (!fs::exists(path + suffix, ec)) continue;
        fs::rename(path + suffix, target + suffix, ec);
        // The shared-memory index holds no data and is rebuilt; the logs must not stay behind.
        if (ec && std::string_view(suffix) != "-shm") {
            reason = "moved it to '" + target + "' but cannot move its " + suffix + " file: " + ec.message();
            return {};
        }
    }
    return target;
}

// Keeps a read statement from holding its snapshot (which would stall checkpoints).
struct ResetOnExit {
    sqlite3_stmt* statement;
    ~ResetOnExit() { sqlite3_reset(statement); }
};

void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // SQLITE_STATIC: the text outlives the step that reads it.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void BindValue(sqlite3_stmt* statement, int typeIndex, int valueIndex, const PreferenceValue& value) {
    sqlite3_bind_int(statement, typeIndex, static_cast<int>(TypeOf(value)));
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(statement, valueIndex, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_double(statement, valueIndex, static_cast<double>(*f));
    } else {
        BindText(statement, valueIndex, std::get<std::string>(value));
    }
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text != nullptr
               ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
               : std::string();
}

PreferenceValue ReadValue(sqlite3_stmt* statement, int typeColumn, int valueColumn) {
    switch (static_cast<PreferenceType>(sqlite3_column_int(statement, typeColumn))) {
        case PreferenceType::Int:
            return static_cast<std::int32_t>(sqlite3_column_int64(statement, valueColumn));
        case PreferenceType::Float:
            if (sqlite3_column_type(statement, valueColumn) == SQLITE_NULL)
                return std::numeric_limits<float>::quiet_NaN();
            return static_cast<float>(sqlite3_column_double(statement, valueColumn));
        case PreferenceType::String:
            return ColumnText(statement, valueColumn);
    }
    return ColumnText(statement, valueColumn);
}

// Floats by their bits: NaN is the same as itself, -0 differs from 0.
bool SameValue(const PreferenceValue& a, const PreferenceValue& b) {
    const auto* fa = std::get_if<float>(&a);
    const auto* fb = std::get_if<float>(&b);
    if (fa != nullptr && fb != nullptr)
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(*fb);
    return a == b;
}

bool StepDone(sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
}

// What SQLite should read of a damaged file: the file itself, or, when its end is cut in the
// middle of a page, a copy of its whole pages (with its log) beside it, removed afterwards.
// SQLite reads a cut page as zeros past the cut, and the rows there would come out with
// values silently zeroed; a page that is missing altogether is reported as damage instead.
class WholePages {
public:
    explicit WholePages(const std::string& path) : path_(path) {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(path, ec);
        const std::uintmax_t pageSize = PageSize(path);
        if (ec || pageSize == 0 || size % pageSize == 0) return;
        const std::string copy = path + "-salvage";
        std::ifstream in(path, std::ios::binary);
        std::string bytes(static_cast<std::size_t>(size - size % pageSize), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::ofstream out(copy, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (fs::exists(path + "-wal", ec)) fs::copy_file(path + "-wal", copy + "-wal", ec);
        if (!in || !out || ec) {
            Remove(copy);  // no room for a copy: the file as it is still holds most rows
            return;
        }
        copy_ = copy;
    }
    ~WholePages() {
        if (!copy_.empty()) Remove(copy_);
    }
    WholePages(const WholePages&) = delete;
    WholePages& operator=(const WholePages&) = delete;

    const std::string& Path() const { return copy_.empty() ? path_ : copy_; }

private:
    // The page size the header gives, 0 when it is not one SQLite can have written.
    static std::uintmax_t PageSize(const std::string& path) {
        unsigned char header[18] = {};
        std::ifstream in(path, std::ios::binary);
        if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return 0;
        const std::uintmax_t field = (std::uintmax_t{header[16]} << 8) | header[17];
        const std::uintmax_t size = field == 1 ? 65536 : field;
        return size >= 512 && (size & (size - 1)) == 0 ? size : 0;
    }
    static void Remove(const std::string& copy) {
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(copy + suffix, ec);
    }

    std::string path_;
    std::string copy_;
};

// Reads what is left of a damaged store of ours, without changing the file. Two routes lead
// to the rows, and damage rarely cuts both: a scan of the table in rowid order, which a bad
// page ends where it lies and which then goes on from the nearest rowid past it that can be
// reached again; and the key index, whose rowids are then looked up one by one, which finds
// rows the scan stepped over.
class DamagedStore {
public:
    explicit DamagedStore(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK)
            return;
        // A truncated file claims more pages than it has, which SQLite refuses outright; with
        // this it reads the pages that are there. Nothing is written on this connection.
        sqlite3_exec(db_, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
        // Stricter checks of each page as it is read: garbage is more often told from a row.
        sqlite3_exec(db_, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
        std::string applicationId, tableSql;
        if (QueryText(db_, "PRAGMA application_id", applicationId) != SQLITE_OK ||
            applicationId != std::to_string(kApplicationId) ||
            QueryText(db_, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'",
                      tableSql) != SQLITE_OK)
            return;
        // Only the layouts this program wrote: another one may mean something else by its rows.
        withRowid_ = tableSql == kCreateTable;
        if (!withRowid_ && tableSql != kCreateTableV1) return;
        const char* scan = withRowid_
                               ? "SELECT rowid, key, type, value FROM prefs WHERE rowid >= ?1 ORDER BY rowid"
                               : "SELECT NULL, key, type, value FROM prefs";
        if (sqlite3_prepare_v2(db_, scan, -1, &scan_, nullptr) != SQLITE_OK) return;
        if (withRowid_) {
            sqlite3_prepare_v2(db_,
                               "SELECT rowid FROM prefs INDEXED BY sqlite_autoindex_prefs_1 ORDER BY key", -1,
                               &index_, nullptr);
            sqlite3_prepare_v2(db_, "SELECT rowid, key, type, value FROM prefs WHERE rowid = ?1", -1,
                               &lookup_, nullptr);
        }
    }
    ~DamagedStore() {
        for (sqlite3_stmt* statement : {scan_, index_, lookup_}) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }
    DamagedStore(const DamagedStore&) = delete;
    DamagedStore& operator=(const DamagedStore&) = delete;

    bool Ours() const { return scan_ != nullptr; }

    // Calls copy(row) once for every row that can be read, columns 1 to 3 being key, type and
    // value.
    template <class Copy>
    void ForEachReadableRow(const Copy& copy) {
        if (scan_ == nullptr) return;
        std::set<sqlite3_int64> seen;
        std::optional<sqlite3_int64> from = std::numeric_limits<sqlite3_int64>::min();
        while (from) {
            sqlite3_bind_int64(scan_, 1, *from);
            int rc = SQLITE_ROW;
            bool read = false;
            while ((rc = sqlite3_step(scan_)) == SQLITE_ROW) {
                const sqlite3_int64 rowid = sqlite3_column_int64(scan_, 0);
                if (withRowid_) seen.insert(rowid);
                copy(scan_);
                read = true;
                if (rowid == kTop) {
                    rc = SQLITE_DONE;
                    break;
                }
                from = rowid + 1;
            }
            sqlite3_reset(scan_);
            if (rc == SQLITE_DONE || !withRowid_) break;
            // Stepping on from the last row failed; a fresh seek to the next rowid may not.
            if (!read || !Reachable(*from)) from = NextReachableRowid(*from);
        }
        for (sqlite3_int64 rowid : IndexedRowids()) {
            if (lookup_ == nullptr || !seen.insert(rowid).second) continue;
            sqlite3_bind_int64(lookup_, 1, rowid);
            if (sqlite3_step(lookup_) == SQLITE_ROW) copy(lookup_);
            sqlite3_reset(lookup_);
        }
    }

private:
    // The rowids the key index holds, up to its first damaged page.
    std::vector<sqlite3_int64> IndexedRowids() {
        std::vector<sqlite3_int64> rowids;
        if (index_ == nullptr) return rowids;
        while (sqlite3_step(index_) == SQLITE_ROW) rowids.push_back(sqlite3_column_int64(index_, 0));
        sqlite3_reset(index_);
        return rowids;
    }

    // Whether a scan from `rowid` gets past its first step.
    bool Reachable(sqlite3_int64 rowid) {
        sqlite3_bind_int64(scan_, 1, rowid);
        const int rc = sqlite3_step(scan_);
        sqlite3_reset(scan_);
        return rc == SQLITE_ROW || rc == SQLITE_DONE;
    }

    // The lowest rowid above `failed` where a scan can start, found with growing steps and then
    // halving back; none when everything above is out of reach. The steps start small again at
    // 0, where this program's rowids begin, so the jump out of the negative range cannot carry
    // the search past every row.
    std::optional<sqlite3_int64> NextReachableRowid(sqlite3_int64 failed) {
        sqlite3_int64 low = failed;  // known to fail
        sqlite3_int64 step = 1;
        sqlite3_int64 high = 0;
        while (true) {
            if (low > kTop - step) return Reachable(kTop) ? std::optional(kTop) : std::nullopt;
            high = low < 0 && low + step > 0 ? 0 : low + step;
            if (Reachable(high)) break;
            step = high == 0 ? 1 : step > kTop / 2 ? kTop : step * 2;
            low = high;
        }
        while (high - low > 1) {
            const sqlite3_int64 middle = low + (high - low) / 2;
            if (Reachable(middle))
                high = middle;
            else
                low = middle;
        }
        return high;
    }

    static constexpr sqlite3_int64 kTop = std::numeric_limits<sqlite3_int64>::max();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* scan_ = nullptr;
    sqlite3_stmt* index_ = nullptr;  // none for the first schema (its table is the index)
    sqlite3_stmt* lookup_ = nullptr;
    bool withRowid_ = false;
};

struct SalvageResult {
    bool ours = false;  // the file was a store of this program's, so its rows were looked at
    int saved = 0;
    std::string failure;  // why the rows read could not be written, if they could not
};

// Copies every readable row of the damaged store at `damagedPath` into the fresh store `fresh`,
// in one transaction. Rows whose type and value do not agree, as damage can leave them, fail
// the table's check and are skipped; so is a key met twice (the first one stays).
SalvageResult SalvageRows(const std::string& damagedPath, sqlite3* fresh) {
    SalvageResult result;
    WholePages pages(damagedPath);
    DamagedStore damaged(pages.Path());
    result.ours = damaged.Ours();
    if (!result.ours) return result;
    sqlite3_stmt* insert = nullptr;
    int rc = sqlite3_prepare_v2(fresh, "INSERT OR IGNORE INTO prefs(key, type, value) VALUES (?1, ?2, ?3)",
                                -1, &insert, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(fresh, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        result.failure = ErrorText(fresh, rc);
        sqlite3_finalize(insert);
        return result;
    }
    damaged.ForEachReadableRow([&](sqlite3_stmt* row) {
        if (sqlite3_column_type(row, 1) != SQLITE_TEXT) return;
        for (int column = 1; column <= 3; ++column)
            sqlite3_bind_value(insert, column, sqlite3_column_value(row, column));
        if (StepDone(insert) && sqlite3_changes(fresh) == 1) ++result.saved;
    });
    sqlite3_finalize(insert);
    if ((rc = sqlite3_exec(fresh, "COMMIT", nullptr, nullptr, nullptr)) != SQLITE_OK) {
        result.failure = ErrorText(fresh, rc);
        sqlite3_exec(fresh, "ROLLBACK", nullptr, nullptr, nullptr);
        result.saved = 0;
    }
    return result;
}

}  // namespace

std::string DefaultPreferencePath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid by the base-directory convention and are ignored.
    if (dataHome != nullptr && dataHome[0] == '/')
        return (fs::path(dataHome) / "mansion" / "prefs.db").string();
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] == '\0') return "prefs.db";
    return (fs::path(home) / ".local" / "share" / "mansion" / "prefs.db").string();
}

void SqlitePreferenceStore::StatementDeleter::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SqlitePreferenceStore::SqlitePreferenceStore() = default;

SqlitePreferenceStore::~SqlitePreferenceStore() {
    Close();
}

bool SqlitePreferenceStore::Open(const std::string& path, SqlitePreferenceOptions options) {
    Close();
    path_ = path;
    busyTimeoutMs_ = options.busyTimeoutMs;
    std::error_code ec;
    fs::path file(path);
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) {
        Log::Error("Preferences: cannot create the folder of '" + path + "': " + ec.message() +
                   "; values are kept in memory only");
        return false;
    }
    if (fs::exists(file, ec) && !fs::is_regular_file(file, ec)) {
        Log::Error("Preferences: '" + path + "' is not a file; values are kept in memory only");
        return false;
    }

    std::string reason;
    bool created = false;
    PreferenceChanges salvagedFrames;
    OpenOutcome outcome = OpenVerified(path, options, db_, reason, created);
    if (outcome == OpenOutcome::Corrupt) {
        std::string damage = reason;
        std::string moved = MoveAside(path, reason);
        if (moved.empty()) {
            Log::Error("Preferences: '" + path + "' is unreadable (" + damage + ") and was left in place (" +
                       reason + "); values are kept in memory only");
            return false;
        }
        std::string report = "Preferences: '" + path + "' is unreadable (" + damage + "); moved it to '" +
                             moved + "' and started a fresh store";
        outcome = OpenVerified(path, options, db_, reason, created);
        created = false;  // the fresh file's log went aside with the damaged one
        if (outcome == OpenOutcome::Ok) {
            // Most of a damaged file can usually still be read: a bad page need not cost the
            // whole career.
            SalvageResult salvage = SalvageRows(moved, db_);
            if (!salvage.failure.empty())
                report += "; the values still readable in it could not be copied: " + salvage.failure;
            else if (salvage.ours)
                report += " with the " + std::to_string(salvage.saved) + " value(s) still readable in it";
            // Its newest frames were never in the file: they are in its frame log.
            if (salvage.ours && salvage.failure.empty()) {
                const int frames = RedoLog::ReadAll(RedoLog::PathFor(moved), salvagedFrames);
                if (frames > 0) report += " and the " + std::to_string(frames) + " frame(s) of its log";
            }
        }
        Log::Error(report);
    }
    if (outcome != OpenOutcome::Ok) {
        Log::Error("Preferences: cannot open '" + path + "': " + reason + "; values are kept in memory only");
        return false;
    }
    if (!PrepareStatements()) {
        Log::Error("Preferences: cannot prepare statements for '" + path + "': " + sqlite3_errmsg(db_) +
                   "; values are kept in memory only");
        Close();
        path_ = path;
        return false;
    }
    const std::string logPath = RedoLog::PathFor(path);
    if (created && fs::exists(logPath, ec)) {
        // A frame log beside a database that was just made belongs to a store that was removed:
        // replayed, it would bring back part of that one.
        const std::string aside = logPath + ".orphan-" + UtcTimestamp();
        fs::rename(logPath, aside, ec);
        Log::Warning("Preferences: '" + logPath + "' has no database any more; " +
                     (ec ? "cannot move it aside (" + ec.message() + "), it is ignored"
                         : "moved it to '" + aside + "'"));
        if (ec) {
            fs::remove(logPath, ec);
        }
    }
    log_.Reset(logPath);
    if (!salvagedFrames.Empty()) {
        bool ok = LockDatabase() && WriteChanges(salvagedFrames) && StepDone(commit_.get());
        if (!ok) {
            if (InTransaction()) StepDone(rollback_.get());
            pending_ = salvagedFrames;  // kept in memory and written at the end of the frame
        }
        log_.Unlock();
    }
    CatchUp(false);
    return true;
}

bool SqlitePreferenceStore::PrepareStatements() {
    struct Entry {
        Statement& statement;
        const char* sql;
    };
    const Entry entries[] = {
        {begin_, "BEGIN IMMEDIATE"},
        {commit_, "COMMIT"},
        {rollback_, "ROLLBACK"},
        {select_, "SELECT type, value FROM prefs WHERE key = ?1"},
        {selectAll_, "SELECT key, type, value FROM prefs ORDER BY key"},
        {upsert_,
         "INSERT INTO prefs(key, type, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {delete_, "DELETE FROM prefs WHERE key = ?1"},
        {deleteAll_, "DELETE FROM prefs"},
    };
    for (const Entry& entry : entries) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db_, entry.sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
            SQLITE_OK)
            return false;
        entry.statement.reset(statement);
    }
    std::string pageSize;
    QueryText(db_, "PRAGMA page_size", pageSize);
    pageSize_ = std::atoi(pageSize.c_str());
    sqlite3_wal_hook(db_, &SqlitePreferenceStore::OnLogCommitted, this);
    return true;
}

void SqlitePreferenceStore::Close() {
    if (db_ != nullptr) {
        std::size_t unsaved = pending_.changes.size() + (pending_.clearedAll ? 1 : 0);
        if (!Commit())
            Log::Error("Preferences: closing '" + path_ + "' loses " + std::to_string(unsaved) +
                       " change(s) that could not be written");
        // A closed store is one database file again; what cannot be folded now stays in the
        // log, which the next open reads.
        Fold();
        if (InTransaction()) StepDone(rollback_.get());
        log_.Unlock();
        for (Statement* statement :
             {&begin_, &commit_, &rollback_, &select_, &selectAll_, &upsert_, &delete_, &deleteAll_})
            statement->reset();
        sqlite3_close(db_);
        db_ = nullptr;
    }
    log_.Close();
    pending_ = {};
    logged_ = {};
    waiting_ = false;
    failing_ = false;
    commits_ = 0;
    folds_ = 0;
    logFrames_ = 0;
    checkpointedFrames_ = 0;
    framesInLog_ = 0;
    checkpointsInLog_ = 0;
}

bool SqlitePreferenceStore::InTransaction() const {
    return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

void SqlitePreferenceStore::ReportFailure(std::string_view what) const {
    ReportFailure(what, db_ != nullptr ? sqlite3_errmsg(db_) : "no database");
}

void SqlitePreferenceStore::ReportFailure(std::string_view what, const std::string& reason) const {
    if (failing_) return;
    failing_ = true;
    Log::Error("Preferences: " + std::string(what) + " in '" + path_ + "' failed: " + reason +
               "; changes are kept and written again at the end of the frame");
}

bool SqlitePreferenceStore::CatchUp(bool locked) const {
    if (!locked && !log_.MayHaveChanged()) return true;
    std::string problem;
    if (!log_.Refresh(logged_, locked, problem)) {
        ReportFailure("reading the frame log", problem);
        return false;
    }
    if (!problem.empty()) Log::Warning("Preferences: " + problem);
    return true;
}

// The log's lock, held from the frame's first write to its end: frames of all connections reach
// the log one after another, each after reading those before it. The database is not locked:
// only folds write to it, and they take this lock too.
bool SqlitePreferenceStore::Lock() {
    if (db_ == nullptr) return false;
    // A damaged log moved aside, by this catching up or by another connection since this one
    // opened it, goes with the lock held on it: the file at the path is locked and read anew.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (log_.Locked()) return true;
        std::string error;
        if (!log_.Lock(busyTimeoutMs_, error)) {
            ReportFailure("locking the frame log", error);
            return false;
        }
        if (!CatchUp(true)) {
            log_.Unlock();
            return false;
        }
    }
    if (log_.Locked()) return true;
    ReportFailure("locking the frame log", "the file was replaced while it was being read");
    return false;
}

// A write to the database takes SQLite's write lock first and the log's second, always in that
// order, and a frame holding the log's lets go of it before it folds: no two connections can
// each hold the lock the other waits for.
bool SqlitePreferenceStore::LockDatabase() {
    if (db_ == nullptr) return false;
    if (!InTransaction()) {
        log_.Unlock();
        if (!StepDone(begin_.get())) {
            ReportFailure("starting a transaction");
            return false;
        }
    }
    if (Lock()) return true;
    StepDone(rollback_.get());
    return false;
}

bool SqlitePreferenceStore::WriteChange(std::string_view key, const std::optional<PreferenceValue>& value) {
    sqlite3_stmt* statement = value ? upsert_.get() : delete_.get();
    BindText(statement, 1, key);
    if (value) BindValue(statement, 2, 3, *value);
    if (StepDone(statement)) return true;
    ReportFailure("writing key '" + std::string(key) + "'");
    return false;
}

bool SqlitePreferenceStore::WriteChanges(const PreferenceChanges& changes) {
    if (changes.clearedAll && !StepDone(deleteAll_.get())) {
        ReportFailure("deleting all keys");
        return false;
    }
    for (const auto& [key, value] : changes.changes)
        if (!WriteChange(key, value)) return false;
    return true;
}

bool SqlitePreferenceStore::Commit() {
    if (db_ == nullptr) return pending_.Empty();
    if (pending_.Empty()) {
        log_.Unlock();
        return true;
    }
    waiting_ = false;
    if (!Lock()) return false;
    std::string error;
    if (!log_.Append(pending_, error)) {
        ReportFailure("logging the frame", error);
        log_.Unlock();
        return false;
    }
    log_.Unlock();
    logged_.Then(pending_);
    pending_ = {};
    ++commits_;
    if (failing_) {
        failing_ = false;
        Log::Info("Preferences: changes are written to '" + path_ + "' again");
    }
    // The frame is committed with its record; folding is the database's catching up.
    if (log_.Size() >= kFoldLogBytes) Fold();
    return true;
}

bool SqlitePreferenceStore::Fold() {
    // Nothing logged, nothing to fold: a store that was only read takes no lock.
    if (!log_.Locked() && CatchUp(false) && !log_.HasRecords()) return true;
    if (!LockDatabase()) return false;
    bool ok = true;
    if (log_.HasRecords()) {
        std::string error;
        if (!log_.Sync(error)) {
            ReportFailure("flushing the frame log", error);
            ok = false;
        } else if (!WriteChanges(logged_) || !StepDone(commit_.get())) {
            ReportFailure("folding the frame log into the database");
            ok = false;
        } else {
            ++folds_;
            // Still under the log's lock: no frame was logged since the records were read.
            if (!log_.StartOver(error)) {
                ReportFailure("starting the frame log over", error);
                ok = false;
            } else {
                logged_ = {};
            }
        }
    }
    if (InTransaction()) StepDone(ok ? commit_.get() : rollback_.get());
    log_.Unlock();
    return ok;
}

std::optional<PreferenceValue> SqlitePreferenceStore::Find(std::string_view key) const {
    if (auto it = pending_.changes.find(key); it != pending_.changes.end()) return it->second;
    if (pending_.clearedAll || db_ == nullptr) return std::nullopt;
    // Holding the log's lock, this connection has read every frame there is.
    if (!log_.Locked()) CatchUp(false);
    return Lookup(key);
}

// What this connection knows of the key, without looking for other connections' frames.
std::optional<PreferenceValue> SqlitePreferenceStore::Lookup(std::string_view key) const {
    if (auto it = pending_.changes.find(key); it != pending_.changes.end()) return it->second;
    if (pending_.clearedAll || db_ == nullptr) return std::nullopt;
    if (auto it = logged_.changes.find(key); it != logged_.changes.end()) return it->second;
    if (logged_.clearedAll) return std::nullopt;
    sqlite3_stmt* statement = select_.get();
    ResetOnExit reset{statement};
    BindText(statement, 1, key);
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) return ReadValue(statement, 0, 1);
    if (rc != SQLITE_DONE) ReportFailure("reading key '" + std::string(key) + "'");
    return std::nullopt;
}

void SqlitePreferenceStore::Set(std::string_view key, PreferenceValue value) {
    if (db_ != nullptr && !log_.Locked()) {
        // A value this connection knows to be new is a write whatever other connections did:
        // the lock reads their frames, so the log is looked at once, not before it too.
        std::optional<PreferenceValue> known = Lookup(key);
        const bool same = known && SameValue(*known, value);
        if (same && !log_.MayHaveChanged()) return;
        if (!same) HoldLock();
    }
    // Most writes store what is already there (a timer saved every tick, a customer standing
    // still); a frame that changes nothing logs nothing.
    if (auto current = Find(key); current && SameValue(*current, value)) return;
    pending_.changes.insert_or_assign(std::string(key), std::move(value));
    HoldLock();
}

void SqlitePreferenceStore::DeleteKey(std::string_view key) {
    pending_.changes.insert_or_assign(std::string(key), std::nullopt);
    HoldLock();
}

void SqlitePreferenceStore::DeleteAll() {
    pending_.changes.clear();
    pending_.clearedAll = true;
    HoldLock();
}

void SqlitePreferenceStore::HoldLock() {
    // Once the lock was refused this frame, the frame's other writes do not wait for it again;
    // the end of the frame tries once more.
    if (!waiting_ && db_ != nullptr && !Lock()) waiting_ = true;
}

bool SqlitePreferenceStore::EndFrame() {
    return Commit();
}

bool SqlitePreferenceStore::Save() {
    if (!Commit() || db_ == nullptr || !Fold()) return false;
    int logFrames = -1;
    int copiedFrames = -1;
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, &logFrames, &copiedFrames);
    Checkpointed(copiedFrames);
    if (rc != SQLITE_OK || logFrames != copiedFrames) {
        Log::Warning(
            "Preferences: values in '" + path_ + "' are committed but not yet flushed to disk: " +
            (rc != SQLITE_OK ? std::string(sqlite3_errmsg(db_)) : std::string("readers hold the log")));
        return false;
    }
    return true;
}

SqlitePreferenceStore::WriteStats SqlitePreferenceStore::Written() const {
    const auto page = static_cast<std::uint64_t>(pageSize_);
    // A frame of SQLite's log is a header and a page; a checkpoint writes the page to the file.
    return {commits_, log_.BytesWritten() + logFrames_ * (page + 24) + checkpointedFrames_ * page, folds_};
}

void SqlitePreferenceStore::Checkpointed(int copiedFrames) {
    if (copiedFrames > checkpointsInLog_)
        checkpointedFrames_ += static_cast<std::uint64_t>(copiedFrames - checkpointsInLog_);
    checkpointsInLog_ = std::max(copiedFrames, 0);
}

int SqlitePreferenceStore::OnLogCommitted(void* self, sqlite3* db, const char* name, int frames) {
    auto& store = *static_cast<SqlitePreferenceStore*>(self);
    // The log starts over from its beginning after a checkpoint has copied all of it.
    if (frames < store.framesInLog_) store.checkpointsInLog_ = 0;
    store.logFrames_ +=
        static_cast<std::uint64_t>(frames >= store.framesInLog_ ? frames - store.framesInLog_ : frames);
    store.framesInLog_ = frames;
    // The hook replaces SQLite's own automatic checkpoint; this is what that one does.
    if (frames >= kAutoCheckpointFrames) {
        int logFrames = -1;
        int copiedFrames = -1;
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copiedFrames);
        store.Checkpointed(copiedFrames);
    }
    return SQLITE_OK;
}

std::vector<PreferenceEntry> SqlitePreferenceStore::Entries() const {
    std::map<std::string, PreferenceValue, std::less<>> merged;
    const auto apply = [&merged](const PreferenceChanges& changes) {
        if (changes.clearedAll) merged.clear();
        for (const auto& [key, value] : changes.changes) {
            if (value) {
                merged.insert_or_assign(key, *value);
            } else if (auto it = merged.find(key); it != merged.end()) {
                merged.erase(it);
            }
        }
    };
    // The rows and the log must be of one moment: a fold by another connection between
    // reading them is seen as a change of the log, and the rows are read again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        merged.clear();
        if (!log_.Locked()) CatchUp(false);
        if (db_ == nullptr || pending_.clearedAll || logged_.clearedAll) break;
        sqlite3_stmt* statement = selectAll_.get();
        ResetOnExit reset{statement};
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            merged.emplace(ColumnText(statement, 0), ReadValue(statement, 1, 2));
        if (rc != SQLITE_DONE) ReportFailure("listing the keys");
        if (log_.Locked() || !log_.MayHaveChanged()) break;
    }
    apply(logged_);
    apply(pending_);
    std::vector<PreferenceEntry> entries;
    entries.reserve(merged.size());
    for (auto& [key, value] : merged) entries.push_back({key, std::move(value)});
    return entries;
}

}  // namespace engine
