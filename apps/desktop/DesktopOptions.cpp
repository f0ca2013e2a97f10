#include "DesktopOptions.h"

#include <cmath>

#include "engine/core/NumberText.h"

namespace desktop {
namespace {

bool ParseSize(const std::string& text, int& width, int& height) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    return engine::ParseWholeNumber(text.substr(0, x), width) && engine::ParseWholeNumber(text.substr(x + 1), height) &&
           width >= 64 && height >= 64 && width <= 16384 && height <= 16384;
}

}  // namespace

std::optional<DesktopOptions> ParseDesktopOptions(const std::vector<std::string>& args, std::string& error) {
    DesktopOptions o;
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
        } else if (a == "--content") {
            if (!value(o.contentDir)) return std::nullopt;
        } else if (a == "--data") {
            if (!value(o.userDataFolder)) return std::nullopt;
        } else if (a == "--log") {
            if (!value(o.logFile)) return std::nullopt;
        } else if (a == "--events") {
            if (!value(o.eventsFile)) return std::nullopt;
        } else if (a == "--record") {
            if (!value(o.record)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
            if (o.screenshot.size() < 5 || o.screenshot.substr(o.screenshot.size() - 4) != ".png") {
                error = "--screenshot expects a file name ending in .png, got '" + o.screenshot + "'";
                return std::nullopt;
            }
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v)) return std::nullopt;
            if (!engine::ParseWholeNumber(v, s) || !std::isfinite(s) || s <= 0) {
                error = "--seconds expects a number of seconds > 0, got '" + v + "'";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            if (!ParseSize(v, o.width, o.height)) {
                error = "--size expects WIDTHxHEIGHT in pixels (64 to 16384), got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            if (!engine::ParseWholeNumber(v, o.seed)) {
                error = "--seed expects a whole number, got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--remote-config") {
            if (!value(o.remoteConfig)) return std::nullopt;
        } else if (a == "--consent") {
            if (!value(o.consent)) return std::nullopt;
            if (o.consent != "granted" && o.consent != "denied" && o.consent != "undecided") {
                error = "--consent expects granted, denied or undecided, got '" + o.consent + "'";
                return std::nullopt;
            }
        } else if (a == "--bot") {
            o.bot = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--mute") {
            o.mute = true;
        } else if (a == "--hidden") {
            o.hidden = true;
        } else if (a == "--inspector") {
            o.inspector = true;
        } else if (a == "--inspect") {
            if (!value(o.inspect)) return std::nullopt;
            o.inspector = true;
        } else {
            error = "unknown option '" + a + "' (try --help)";
            return std::nullopt;
        }
    }
    if (!o.screenshot.empty() && !o.seconds) o.seconds = 3.0;
    return o;
}

}  // namespace desktop
