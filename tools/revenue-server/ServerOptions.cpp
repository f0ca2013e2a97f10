#include "ServerOptions.h"

#include <charconv>
#include <string_view>

namespace revenue {
namespace {

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseRate(const std::string& text, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size() && out >= 0 && out <= 1;
    } catch (...) {
        return false;
    }
}

bool ParseSeconds(const std::string& text, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size() && out >= 0 && out <= 3600;
    } catch (...) {
        return false;
    }
}

}  // namespace

const char* ServerUsage() {
    return "usage: revenue-server --db FILE [--port N] [--host ADDRESS] [--fail-rate R --fail "
           "MODE[,MODE...]]\n"
           "                      [--delay-ms N] [--seed N] [--quiet]\n"
           "                      [--header-timeout S] [--body-timeout S] [--idle-timeout S]\n"
           "                      [--max-connections N] [--max-per-address N] [--workers N] [--queue N]\n"
           "       revenue-server --list --db FILE [--with-meta]\n"
           "       revenue-server report --db FILE [--from DAY] [--to DAY] [--by "
           "day|network|ad-unit|country|mediation]\n"
           "                      [--format table|csv|json]\n"
           "--db (or --database) is an SQLite file or a postgresql:// URL.\n"
           "MODE: 500 | error-status | garbage | delay | drop | reject\n";
}

std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args, std::string& error) {
    ServerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = flag + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--list") {
            o.list = true;
        } else if (flag == "--with-meta") {
            o.withMeta = true;
        } else if (flag == "--quiet") {
            o.quiet = true;
        } else if (flag == "--header-timeout" || flag == "--body-timeout" || flag == "--idle-timeout") {
            if (!value(v)) return std::nullopt;
            double seconds = 0;
            if (!ParseSeconds(v, seconds)) {
                error = flag + ": '" + v + "' is not a number of seconds (0 to 3600)";
                return std::nullopt;
            }
            (flag == "--header-timeout" ? o.limits.headerTimeout
             : flag == "--body-timeout" ? o.limits.bodyTimeout
                                        : o.limits.idleTimeout) = seconds;
        } else if (flag == "--max-connections" || flag == "--max-per-address" || flag == "--workers" ||
                   flag == "--queue") {
            if (!value(v)) return std::nullopt;
            int n = 0;
            if (!ParseNumber(v, n) || n < 1 || n > 100000) {
                error = flag + ": '" + v + "' is not a whole number from 1 to 100000";
                return std::nullopt;
            }
            (flag == "--max-connections"   ? o.limits.maxConnections
             : flag == "--max-per-address" ? o.limits.maxPerAddress
             : flag == "--workers"         ? o.limits.workers
                                           : o.limits.queueLength) = n;
        } else if (flag == "--db" || flag == "--database") {
            if (!value(o.db)) return std::nullopt;
        } else if (flag == "--host") {
            if (!value(o.host)) return std::nullopt;
        } else if (flag == "--port") {
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, o.port) || o.port < 0 || o.port > 65535) {
                error = "--port: '" + v + "' is not a port number (0 to 65535)";
                return std::nullopt;
            }
        } else if (flag == "--fail-rate") {
            if (!value(v)) return std::nullopt;
            if (!ParseRate(v, o.failRate)) {
                error = "--fail-rate: '" + v + "' is not a rate between 0 and 1";
                return std::nullopt;
            }
        } else if (flag == "--fail") {
            if (!value(v)) return std::nullopt;
            std::string_view rest = v;
            while (!rest.empty()) {
                std::size_t comma = rest.find(',');
                std::string_view name = rest.substr(0, comma);
                auto kind = ParseFaultKind(name);
                if (!kind) {
                    error = "--fail: unknown mode '" + std::string(name) +
                            "' (use 500, error-status, garbage, delay, drop or reject)";
                    return std::nullopt;
                }
                o.failKinds.push_back(*kind);
                rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            }
        } else if (flag == "--delay-ms") {
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, o.delayMs) || o.delayMs < 0) {
                error = "--delay-ms: '" + v + "' is not a whole number of milliseconds";
                return std::nullopt;
            }
        } else if (flag == "--seed") {
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, o.seed)) {
                error = "--seed: '" + v + "' is not a whole number";
                return std::nullopt;
            }
        } else {
            error = "unknown flag '" + flag + "'";
            return std::nullopt;
        }
    }
    if (o.help) return o;
    if (o.db.empty()) {
        error = "--db FILE (or --database URL) is required";
        return std::nullopt;
    }
    if (o.failRate > 0 && o.failKinds.empty()) {
        error = "--fail-rate needs --fail MODE to say which failure to make";
        return std::nullopt;
    }
    if (o.failRate == 0 && !o.failKinds.empty()) o.failRate = 1;
    return o;
}

}  // namespace revenue
