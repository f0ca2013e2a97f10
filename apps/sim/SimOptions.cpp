#include "SimOptions.h"

#include <cmath>

#include "engine/core/NumberText.h"

namespace sim {

std::optional<SimOptions> ParseSimOptions(const std::vector<std::string>& args, std::string& error) {
    SimOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--prefs") {
            if (!value(o.prefsPath)) return std::nullopt;
        } else if (a == "--dump-scene") {
            if (!value(o.dumpScene)) return std::nullopt;
        } else if (a == "--log") {
            if (!value(o.logFile)) return std::nullopt;
        } else if (a == "--data") {
            if (!value(o.userDataFolder)) return std::nullopt;
        } else if (a == "--content") {
            if (!value(o.contentDir)) return std::nullopt;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v)) return std::nullopt;
            if (!engine::ParseWholeNumber(v, s) || !std::isfinite(s) || s < 0) {
                error = "--seconds expects a number of seconds >= 0, got '" + v + "'";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--frames") {
            std::uint64_t f = 0;
            if (!value(v)) return std::nullopt;
            if (!engine::ParseWholeNumber(v, f)) {
                error = "--frames expects a whole number, got '" + v + "'";
                return std::nullopt;
            }
            o.frames = f;
        } else if (a == "--dt") {
            if (!value(v)) return std::nullopt;
            if (!engine::ParseWholeNumber(v, o.dt) || !std::isfinite(o.dt) || o.dt <= 0 || o.dt > 1) {
                error = "--dt expects a frame delta in seconds in (0, 1], got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            if (!engine::ParseWholeNumber(v, o.seed)) {
                error = "--seed expects a whole number, got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--events") {
            if (!value(o.eventsFile)) return std::nullopt;
        } else if (a == "--input") {
            if (!value(o.inputFile)) return std::nullopt;
        } else if (a == "--remote-config") {
            if (!value(o.remoteConfig)) return std::nullopt;
        } else if (a == "--attribution") {
            if (!value(o.attribution)) return std::nullopt;
        } else if (a == "--consent") {
            if (!value(o.consent)) return std::nullopt;
        } else if (a == "--state-log") {
            if (!value(o.stateLog)) return std::nullopt;
        } else if (a == "--customer-log") {
            if (!value(o.customerLog)) return std::nullopt;
        } else if (a == "--report") {
            if (!value(o.reportFile)) return std::nullopt;
        } else if (a == "--revenue-url") {
            if (!value(o.revenueUrl)) return std::nullopt;
        } else if (engine::IsAdNetFlag(a)) {
            if (!value(v)) return std::nullopt;
            if (!engine::ApplyAdNetFlag(a, v, o.adnet, error)) return std::nullopt;
        } else if (a == "--offers") {
            if (!value(o.offers)) return std::nullopt;
            if (o.offers != "accept" && o.offers != "decline" && o.offers != "ignore") {
                error = "--offers expects accept, decline or ignore, got '" + o.offers + "'";
                return std::nullopt;
            }
        } else if (a == "--bot") {
            o.bot = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else {
            error = "unknown option '" + a + "' (try --help)";
            return std::nullopt;
        }
    }
    if (o.bot && !o.inputFile.empty()) {
        error = "--bot and --input cannot be used together (both drive the joystick)";
        return std::nullopt;
    }
    if (o.seconds && o.frames) {
        error = "--seconds and --frames cannot be used together";
        return std::nullopt;
    }
    return o;
}

}  // namespace sim
