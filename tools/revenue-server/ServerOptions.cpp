#include "ServerOptions.h"

#include <ostream>
#include <string_view>

#include "CommandLine.h"

namespace revenue {
namespace {

// "500,drop" -> the kinds; false with the name that is not one.
bool ParseFaultKinds(std::string_view text, std::vector<FaultKind>& kinds, std::string& bad) {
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

struct CommandLine {
    explicit CommandLine(ServerOptions& o)
        : app("Stores the impression records the game posts, in an SQLite file, and lists them.",
              "revenue-server") {
        cli::Conventions(app);
        app.footer("MODE: 500 | error-status | garbage | delay | drop");
        app.add_option("--db", o.db, "the record store, an SQLite file (required)")->type_name("FILE");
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
        app.add_option("--fail", fail,
                       "how those requests fail, one or more MODEs (rate 1 without --fail-rate)")
            ->type_name("MODE[,MODE...]")
            ->check(CLI::Validator(
                [](std::string& text) -> std::string {
                    std::vector<FaultKind> kinds;
                    std::string bad;
                    if (ParseFaultKinds(text, kinds, bad)) return {};
                    return "unknown mode '" + bad + "' (use 500, error-status, garbage, delay or drop)";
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
    }

    bool Finish(ServerOptions& o, std::string& error) const {
        if (o.db.empty()) {
            error = "--db FILE is required";
            return false;
        }
        std::string bad;
        if (!fail.empty()) ParseFaultKinds(fail, o.failKinds, bad);
        if (o.failRate > 0 && o.failKinds.empty()) {
            error = "--fail-rate needs --fail MODE to say which failure to make";
            return false;
        }
        if (o.failRate == 0 && !o.failKinds.empty()) o.failRate = 1;
        if (o.withMeta && !o.list) {
            error = "--with-meta changes what --list prints: give --list too";
            return false;
        }
        return true;
    }

    CLI::App app;
    std::string fail;
};

}  // namespace

std::optional<int> ParseServerCommandLine(const std::vector<std::string>& args, ServerOptions& options,
                                          std::ostream& out, std::ostream& err) {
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
    if (!cli::Parse(line.app, args, error) || !line.Finish(options, error)) return std::nullopt;
    return options;
}

}  // namespace revenue
