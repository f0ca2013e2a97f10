/*
 * Turns command-line words into a ServerOptions in two stages. CommandLine describes the options
 * to CLI11, whose parse checks single values and writes many of them straight into the caller's
 * struct. Finish then checks the rules that span several options and converts what was kept as
 * text: fault modes, days, grouping and format. Both entry points run Finish only after a
 * successful parse; one reports through streams and an exit code, the other hands back the error
 * text.
 */
#include "ServerOptions.h"

#include <ostream>
#include <string_view>

#include "CommandLine.h"

namespace revenue {
namespace {

// "500,drop" -> the kinds; false with the name that is not one.
bool ParseFaultKinds(std::string_view text, std::vector<FaultKind>& kinds, std::string& bad) {
    // For "500,drop" the first pass finds the comma at 3, takes "500" and leaves "drop"; the
    // second finds no comma, takes the rest and empties the text, which ends the loop. Empty text
    // gives no kinds and succeeds. After a failure, kinds still holds the names read before the
    // bad one.
    kinds.clear();
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string_view name = text.substr(0, comma);
        auto kind = ParseFaultKind(name);
        if (!kind) {
            bad = std::string(name);
            return false;
        }
        kinds.push_back(*kind);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return true;
}

// The options registered here keep references to the ServerOptions and to this object's own
// strings, so the ServerOptions must outlive it, and parsing has to happen before Finish reads
// those strings.
struct CommandLine {
    explicit CommandLine(ServerOptions& o)
        : app("Stores the impression records the game posts, in an SQLite file or a PostgreSQL database, "
              "lists them and reports their revenue.",
              "revenue-server") {
        cli::Conventions(app);
        // The mode names are spelled out here and again in the --fail error text, while
        // ParseFaultKind decides what is accepted; a new mode needs all three.
        app.footer("MODE: 500 | error-status | garbage | delay | drop | reject");
        app.add_option("--db,--database", o.db,
                       "the record store (required): an SQLite file, or a postgresql:// URL that several "
                       "servers can share")
            ->type_name("FILE|URL");
        // The defaults quoted in the help texts are typed by hand. The real ones are the initial
        // values in the bound struct, so a changed default has to be changed in both places.
        app.add_option("--port", o.port,
                       "the port to listen on; 0 takes a free one and prints it (default 8085)")
            ->type_name("N")
            ->check(cli::WholeNumber(0, 65535, "a port number (0 to 65535)"));
        app.add_option("--host", o.host, "the address to listen on (default 127.0.0.1, loopback only)")
            ->type_name("ADDRESS");
        app.add_option("--fail-rate", o.failRate,
                       "share of requests that fail on purpose, 0 to 1 (needs --fail)")
            ->type_name("R")
            ->check(cli::Number(0, 1, "a rate between 0 and 1"));
        // Bound to a string rather than to the list of kinds: the check below only tests the
        // names, and Finish parses the same text again to fill failKinds.
        app.add_option("--fail", fail,
                       "how those requests fail, one or more MODEs (rate 1 without --fail-rate)")
            ->type_name("MODE[,MODE...]")
            ->check(CLI::Validator(
                [](std::string& text) -> std::string {
                    std::vector<FaultKind> kinds;
                    std::string bad;
                    // CLI11 takes an empty string from a validator as success and anything else as
                    // the error message. The kinds parsed here are thrown away.
                    if (ParseFaultKinds(text, kinds, bad)) return {};
                    return "unknown mode '" + bad +
                           "' (use 500, error-status, garbage, delay, drop or reject)";
                },
                ""));
        app.add_option("--delay-ms", o.delayMs,
                       "how long the delay MODE holds an answer, in ms (default 2000)")
            ->type_name("N")
            ->check(cli::WholeNumber(0, 3'600'000, "a whole number of milliseconds"));
        app.add_option("--seed", o.seed, "seed of which requests fail (default 1)")
            ->type_name("N")
            ->check(cli::Count("a whole number"));
        app.add_flag("--quiet", o.quiet, "no summary of the requests when the server stops");
        app.add_flag("--list", o.list, "print the stored records, one JSON line each, and exit");
        app.add_flag("--with-meta", o.withMeta,
                     "--list: wrap each record with its id, path and arrival time");

        auto seconds = cli::Number(0, 3600, "a number of seconds from 0 to 3600");
        auto count = cli::WholeNumber(1, 100000, "a whole number from 1 to 100000");
        // A reference, so the options below write into the caller's limits and not into a copy.
        HttpLimits& l = o.limits;
        app.add_option("--header-timeout", l.headerTimeout,
                       "seconds a request's headers may take from their first byte (default 10)")
            ->type_name("S")
            ->check(seconds);
        app.add_option("--body-timeout", l.bodyTimeout, "seconds a request's body may take (default 20)")
            ->type_name("S")
            ->check(seconds);
        app.add_option(
               "--idle-timeout", l.idleTimeout,
               "seconds an idle kept-alive connection stays open; 0 closes it after each answer (default 5)")
            ->type_name("S")
            ->check(seconds);
        app.add_option("--max-connections", l.maxConnections,
                       "connections at once; at the cap the one waiting longest for its headers makes room "
                       "(default 1024)")
            ->type_name("N")
            ->check(count);
        app.add_option("--max-per-address", l.maxPerAddress,
                       "connections at once from one address (default 64)")
            ->type_name("N")
            ->check(count);
        app.add_option("--workers", l.workers, "threads that store records (default 8)")
            ->type_name("N")
            ->check(count);
        app.add_option("--queue", l.queueLength,
                       "requests read and waiting for a worker; the next is answered 503 (default 512)")
            ->type_name("N")
            ->check(count);

        report = app.add_subcommand("report", "impressions, revenue and eCPM per group, then exit");
        // Declared again on the subcommand so that --db can also follow the word report; both
        // write the same field. Neither is marked required, since that would insist on one
        // position, and Finish checks the field instead.
        report->add_option("--db,--database", o.db, "the record store (required)")->type_name("FILE|URL");
        report->add_option("--from", from, "the first day, in UTC (default: the first record's)")
            ->type_name("YYYY-MM-DD")
            ->check(Day());
        report->add_option("--to", to, "the last day, included (default: the last record's)")
            ->type_name("YYYY-MM-DD")
            ->check(Day());
        report->add_option("--by", by, "the groups (default day)")
            ->type_name("GROUP")
            ->check(cli::OneOf({"day", "network", "ad-unit", "country", "mediation"}));
        report->add_option("--format", format, "table, csv or json (default table)")
            ->type_name("FORMAT")
            ->check(cli::OneOf({"table", "csv", "json"}));
    }

    static CLI::Validator Day() {
        // Accepts exactly what ParseDay accepts, which lets Finish convert the text later without
        // handling a failure. The empty description keeps the validator from adding words to the
        // help.
        return CLI::Validator(
            [](std::string& text) -> std::string {
                return ParseDay(text) ? std::string() : "'" + text + "' is not a day (YYYY-MM-DD)";
            },
            "");
    }

    bool Finish(ServerOptions& o, std::string& error) const {
        // Comes first because serving, listing and reporting all need a store.
        if (o.db.empty()) {
            error = "--db FILE (or --database URL) is required";
            return false;
        }
        // A report returns from inside this block, so the fault and --list rules further down
        // apply only without the subcommand.
        if (report->parsed()) {
            o.report = true;
            if (!from.empty()) o.query.fromDay = ParseDay(from);
            if (!to.empty()) o.query.toDay = ParseDay(to);
            // Compared only when both ends were given, as a missing end leaves the range open on
            // that side. Equal days pass and select that single day.
            if (o.query.fromDay && o.query.toDay && *o.query.fromDay > *o.query.toDay) {
                error = "report: --from " + from + " is after --to " + to;
                return false;
            }
            // The parser has already limited the word to its list, so the last branch stands for
            // "day". A group added to that list but not here would silently be reported by day;
            // the format below works the same way, falling back to table.
            o.query.by = by == "network"     ? ReportBy::Network
                         : by == "ad-unit"   ? ReportBy::AdUnit
                         : by == "country"   ? ReportBy::Country
                         : by == "mediation" ? ReportBy::Mediation
                                             : ReportBy::Day;
            o.format = format == "csv"    ? ReportFormat::Csv
                       : format == "json" ? ReportFormat::Json
                                          : ReportFormat::Table;
            return true;
        }
        std::string bad;
        // The result and the bad name are ignored because the option's validator has already
        // accepted this text.
        if (!fail.empty()) ParseFaultKinds(fail, o.failKinds, bad);
        if (o.failRate > 0 && o.failKinds.empty()) {
            error = "--fail-rate needs --fail MODE to say which failure to make";
            return false;
        }
        // With --fail drop alone the rate is still its initial 0 and becomes 1, so every request
        // is meant to fail. With --fail-rate 0.2 as well, it stays 0.2.
        if (o.failRate == 0 && !o.failKinds.empty()) o.failRate = 1;
        if (o.withMeta && !o.list) {
            error = "--with-meta changes what --list prints: give --list too";
            return false;
        }
        return true;
    }

    CLI::App app;
    std::string fail;
    CLI::App* report = nullptr;
    std::string from, to, by = "day", format = "table";
};

}  // namespace

std::optional<int> ParseServerCommandLine(const std::vector<std::string>& args, ServerOptions& options,
                                          std::ostream& out, std::ostream& err) {
    // Clears values left from an earlier call. It has to precede the parse, which writes into this
    // same object.
    options = {};
    CommandLine line(options);
    if (auto code = cli::Parse(line.app, args, out, err)) return code;
    std::string error;
    if (line.Finish(options, error)) return std::nullopt;
    err << "revenue-server: " << error << " (see revenue-server --help)\n";
    return cli::kBadUsage;
}

std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string& error) {
    ServerOptions options;
    CommandLine line(options);
    // The short circuit keeps Finish away from options that a failed parse left half filled.
    if (!cli::Parse(line.app, args, error) || !line.Finish(options, error)) return std::nullopt;
    return options;
}

}  // namespace revenue
