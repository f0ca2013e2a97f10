/*
 * Turns stored impression records into a revenue report. RunReport opens the store, BuildReport
 * walks it once and adds each record to the row of its group and to the total, and FormatReport
 * renders the finished rows as a table, CSV or JSON. Days are handled as whole numbers counted
 * from 1970-01-01, which makes the range filter a plain comparison; they become text when used as
 * a group name. Money is summed as integers and converted to floating point for output.
 */
#include "Report.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>

#include <nlohmann/json.hpp>

namespace revenue {
namespace {

using nlohmann::json;

constexpr std::int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is taken to start in March, so January and February belong to the year before and
    // the leap day comes last. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe
    // 135080; 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::string CivilFromDays(std::int64_t z) {
    z += 719468;
    // Division rounds toward zero, so negative values are shifted first to round down; doe then
    // stays within 0 to 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March here: 0 is March, 10 January and 11 February. Day 0 gives yoe 369,
    // doy 306 and mp 10, hence d 1 and m 1, and the year moves up by one to 1970.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    return text;
}

// Takes a JSON number or a string that is a number from end to end: "0.0125" counts, "1.5 USD" and
// " 1" do not. from_chars ignores the locale but does read "inf" and "nan", which is why the
// result is tested for being finite.
std::optional<double> Number(const json& value) {
    if (value.is_number()) {
        double v = value.get<double>();
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A missing or null field gives an empty string; other values that are not strings give their JSON
// text, so an id sent as 42 groups with one sent as "42".
std::string Text(const json& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string GroupOf(const json& record, ReportBy by, std::int64_t day) {
    std::string group;
    switch (by) {
        case ReportBy::Day:
            return CivilFromDays(day);
        case ReportBy::Network:
            group = Text(record, "network_name");
            break;
        case ReportBy::AdUnit: {
            // Names are what people read, ids what tells two units of one name apart.
            std::string name = Text(record, "adunit_name");
            std::string id = Text(record, "adunit_id");
            // Name "Banner" with id "b1" gives "Banner (b1)"; with one of the two missing, the
            // other stands alone.
            group = name.empty() ? id : id.empty() ? name : name + " (" + id + ")";
            break;
        }
        case ReportBy::Country:
            group = Text(record, "country");
            break;
        case ReportBy::Mediation:
            group = Text(record, "ad_mediation");
            break;
    }
    return group.empty() ? "(none)" : group;
}

const char* ByName(ReportBy by) {
    switch (by) {
        case ReportBy::Day:
            return "day";
        case ReportBy::Network:
            return "network";
        case ReportBy::AdUnit:
            return "ad-unit";
        case ReportBy::Country:
            return "country";
        case ReportBy::Mediation:
            return "mediation";
    }
    return "group";
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Quotes a field when it holds a comma, a quote or a line break, and doubles the quotes inside:
// a"b becomes "a""b".
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// The rounded text is parsed back so that the figures appear as JSON numbers with limited
// decimals: revenue of 1.2345678 is written as 1.234568.
json RowJson(const ReportRow& row) {
    return {{"impressions", row.impressions},
            {"revenue", json::parse(Fixed(row.Revenue(), 6))},
            {"ecpm", json::parse(Fixed(row.Ecpm(), 4))}};
}

}  // namespace

std::optional<std::int64_t> ParseDay(const std::string& text) {
    unsigned y = 0, m = 0, d = 0;
    char tail = 0;
    // A fourth conversion would mean that text follows the day, so exactly three are required.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4u-%2u-%2u%c", &y, &m, &d, &tail) != 3)
        return std::nullopt;
    if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    std::int64_t days = DaysFromCivil(y, m, d);
    // The round trip also catches what sscanf lets through, such as "2026- 1- 1", which has ten
    // characters but comes back as "2026-01-01".
    if (CivilFromDays(days) != text) return std::nullopt;  // 2026-02-30 and the like
    return days;
}

// Fills `report` after the whole store has been read; when reading fails it is left as it was.
bool BuildReport(const RecordStore& store, const ReportQuery& query, Report& report, std::string& error) {
    std::map<std::string, ReportRow> groups;
    ReportRow total;
    total.group = "total";
    bool ok = store.ForEach(
        [&](const StoredRecord& stored) {
            json record = json::parse(stored.json, nullptr, false);
            // A stored body that does not parse or is not an object has no fields to report on,
            // and is not counted.
            if (!record.is_object()) return;
            std::int64_t at = stored.receivedAt;
            // An event_timestamp that is missing or not numeric leaves the arrival time in place.
            if (auto stamp = record.find("event_timestamp"); stamp != record.end())
                if (auto seconds = Number(*stamp)) at = static_cast<std::int64_t>(*seconds);
            // Rounds down for times before 1970 too: second -1 gives (-1 - 86400 + 1) / 86400 =
            // -1, where plain division would put it on day 0.
            std::int64_t day = at >= 0 ? at / kSecondsPerDay : (at - kSecondsPerDay + 1) / kSecondsPerDay;
            if ((query.fromDay && day < *query.fromDay) || (query.toDay && day > *query.toDay)) return;
            std::int64_t nanos = 0;
            if (auto revenue = record.find("publisher_revenue"); revenue != record.end())
                if (auto value = Number(*revenue)) nanos = std::llround(*value * 1e9);
            ReportRow& row = groups[GroupOf(record, query.by, day)];
            ++row.impressions;
            row.revenueNanos += nanos;
            ++total.impressions;
            total.revenueNanos += nanos;
        },
        error);
    if (!ok) return false;
    report.rows.clear();
    // The map is ordered by its key, so the rows come out sorted by group name; for days this is
    // also date order for four-digit years.
    for (auto& [group, row] : groups) {
        row.group = group;
        report.rows.push_back(row);
    }
    report.total = total;
    return true;
}

// The table and the JSON carry the total; the CSV holds the groups alone, so adding up a column
// does not count revenue twice.
std::string FormatReport(const Report& report, ReportBy by, ReportFormat format) {
    std::string out;
    const std::string groupName = ByName(by);
    switch (format) {
        case ReportFormat::Csv:
            out = groupName + ",impressions,revenue,ecpm\n";
            for (const ReportRow& row : report.rows)
                out += CsvField(row.group) + "," + std::to_string(row.impressions) + "," +
                       Fixed(row.Revenue(), 6) + "," + Fixed(row.Ecpm(), 4) + "\n";
            return out;
        case ReportFormat::Json: {
            json groups = json::array();
            for (const ReportRow& row : report.rows) {
                json j = RowJson(row);
                j[groupName] = row.group;
                groups.push_back(j);
            }
            json doc = {{"by", groupName}, {"groups", groups}, {"total", RowJson(report.total)}};
            return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
        }
        case ReportFormat::Table: {
            // At least 5 characters, so that the closing "total" fits the first column.
            std::size_t width = std::max<std::size_t>(groupName.size(), 5);
            for (const ReportRow& row : report.rows) width = std::max(width, row.group.size());
            auto line = [&](const std::string& group, const std::string& a, const std::string& b,
                            const std::string& c) {
                char text[512];
                std::snprintf(text, sizeof text, "%-*s  %12s  %16s  %12s\n", static_cast<int>(width),
                              group.c_str(), a.c_str(), b.c_str(), c.c_str());
                out += text;
            };
            line(groupName, "impressions", "revenue", "eCPM");
            for (const ReportRow& row : report.rows)
                line(row.group, std::to_string(row.impressions), Fixed(row.Revenue(), 6),
                     Fixed(row.Ecpm(), 4));
            line("total", std::to_string(report.total.impressions), Fixed(report.total.Revenue(), 6),
                 Fixed(report.total.Ecpm(), 4));
            return out;
        }
    }
    return out;
}

int RunReport(const std::string& database, const ReportQuery& query, ReportFormat format, std::ostream& out,
              std::ostream& err) {
    std::error_code ec;
    // Opening an SQLite path creates the file when it is missing, so a mistyped path would yield
    // an empty report and a stray database. The test comes before Open for that reason.
    if (!IsPostgresUrl(database) && database != ":memory:" && !std::filesystem::exists(database, ec)) {
        err << "revenue-server: there is no record database at '" << database << "'\n";
        return 1;
    }
    RecordStore store;
    std::string error;
    Report report;
    if (!store.Open(database, error) || !BuildReport(store, query, report, error)) {
        err << "revenue-server: " << error << "\n";
        return 1;
    }
    out << FormatReport(report, query.by, format);
    return 0;
}

}  // namespace revenue
