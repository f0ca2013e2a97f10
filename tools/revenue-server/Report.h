#pragma once
// Revenue as its readers ask for it: impressions, revenue and eCPM per day, network, ad unit,
// country or mediation, over the stored records.
//
//     revenue-server report --db FILE|URL [--from DAY] [--to DAY]
//                           [--by day|network|ad-unit|country|mediation] [--format table|csv|json]
//
// DAY is YYYY-MM-DD in UTC; both ends are included. A record counts on the day of its
// "event_timestamp" (when the ad was seen), or of its arrival when it has none. Revenue is the
// records' "publisher_revenue" added as reported, whatever the currency; a record without one
// counts as an impression of no revenue. Sums are kept in billionths, so the figures do not
// depend on the order the store hands the records out: both stores give the same numbers.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "RecordStore.h"

namespace revenue {

enum class ReportBy : std::uint8_t { Day, Network, AdUnit, Country, Mediation };
enum class ReportFormat : std::uint8_t { Table, Csv, Json };

struct ReportQuery {
    std::optional<std::int64_t> fromDay, toDay;  // [days since 1970-01-01, UTC], inclusive
    ReportBy by = ReportBy::Day;
};

struct ReportRow {
    std::string group;
    std::int64_t impressions = 0;
    std::int64_t revenueNanos = 0;  // [1e-9 of the reported currency]
    double Revenue() const { return static_cast<double>(revenueNanos) / 1e9; }
    double Ecpm() const { return impressions == 0 ? 0 : Revenue() * 1000 / static_cast<double>(impressions); }
};

struct Report {
    std::vector<ReportRow> rows;  // by group, ascending
    ReportRow total;
};

bool BuildReport(const RecordStore& store, const ReportQuery& query, Report& report, std::string& error);
std::string FormatReport(const Report& report, ReportBy by, ReportFormat format);

// "YYYY-MM-DD" as days since 1970-01-01; nullopt for anything else.
std::optional<std::int64_t> ParseDay(const std::string& text);

// The report command once its flags are read: 0 printed, 1 the database cannot be read (one
// line on `err`).
int RunReport(const std::string& database, const ReportQuery& query, ReportFormat format, std::ostream& out,
              std::ostream& err);

}  // namespace revenue
