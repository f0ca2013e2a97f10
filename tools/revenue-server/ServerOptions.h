#pragma once
// The revenue-server command line.
//
//     revenue-server --db FILE|URL [--port N] [--host ADDRESS] [--fail-rate R --fail MODE[,MODE...]]
//                    [--delay-ms N] [--seed N] [--quiet]
//                    [--header-timeout S] [--body-timeout S] [--idle-timeout S]
//                    [--max-connections N] [--max-per-address N] [--workers N] [--queue N]
//     revenue-server --list --db FILE|URL [--with-meta]
//     revenue-server report --db FILE|URL [--from DAY] [--to DAY] [--by GROUP] [--format FORMAT]
//
// --database is the same as --db: an SQLite file, or postgresql://... for a database that
// several server processes share. MODE is 500, error-status, garbage, delay, drop or reject.
// The host defaults to 127.0.0.1: serving another interface takes an explicit --host.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "FaultPlan.h"
#include "HttpServer.h"
#include "Report.h"

namespace revenue {

struct ServerOptions {
    std::string db;
    std::string host = "127.0.0.1";
    int port = 8085;  // 0: any free port (printed at start)
    bool list = false;
    bool withMeta = false;  // --list: wrap each record with its id, path and arrival time
    double failRate = 0;
    std::vector<FaultKind> failKinds;
    int delayMs = 2000;
    std::uint64_t seed = 1;
    bool quiet = false;
    HttpLimits limits;  // deadlines, connection caps, workers and the work queue

    bool report = false;  // the report subcommand, with these
    ReportQuery query;
    ReportFormat format = ReportFormat::Table;
};

// Parses the words after the program name into `options`. nullopt: the server goes on;
// otherwise the program ends with the code returned (help, version or a one-line error
// already written).
std::optional<int> ParseServerCommandLine(const std::vector<std::string>& args, ServerOptions& options,
                                          std::ostream& out, std::ostream& err);

// The same, for callers that report themselves: nullopt with a one-line error.
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string& error);

}  // namespace revenue
