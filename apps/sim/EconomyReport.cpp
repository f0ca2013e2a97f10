#include "EconomyReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "establishment/LevelProgress.h"
#include "establishment/TileUpgrade.h"
#include "game/GameManager.h"
#include "player/PlayerController.h"

namespace sim {

namespace {

// Unlocks this close to a scene start are the replay of earlier scenes, not purchases.
constexpr double kRestoreWindow = 2.0;  // [seconds of game time]

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Thousands(std::int64_t v) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

std::string Clock(double seconds) {
    auto s = static_cast<long>(std::floor(seconds + 0.5));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld", s / 60, s % 60);
    return buffer;
}

std::string Num(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", v);
    return buffer;
}

// A round step for about `ticks` axis divisions of `range`.
double NiceStep(double range, int ticks) {
    if (range <= 0) return 1;
    double raw = range / ticks;
    double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * magnitude) return m * magnitude;
    return 10 * magnitude;
}

struct Series {
    const char* title;
    const char* colour;
    std::vector<std::pair<double, double>> points;  // (minutes, value)
};

struct Mark {
    double minutes;
    std::string label;
    bool level;  // a level completion: drawn stronger
};

std::string Chart(const Series& s, const std::vector<Mark>& marks, double endMinutes) {
    constexpr double W = 960, H = 320, left = 78, right = 20, top = 28, bottom = 42;
    const double plotW = W - left - right, plotH = H - top - bottom;
    double maxV = 1;
    for (const auto& [t, v] : s.points) maxV = std::max(maxV, v);
    const double stepV = NiceStep(maxV, 5);
    maxV = std::ceil(maxV / stepV) * stepV;
    const double maxT = std::max(endMinutes, 1.0);
    const double stepT = NiceStep(maxT, 10);
    auto X = [&](double t) { return left + t / maxT * plotW; };
    auto Y = [&](double v) { return top + plotH - v / maxV * plotH; };

    std::ostringstream o;
    o << "<svg viewBox=\"0 0 " << W << " " << H << "\" width=\"100%\" role=\"img\" aria-label=\"" << s.title << "\">\n";
    o << "<text x=\"" << left << "\" y=\"18\" class=\"title\">" << s.title << "</text>\n";
    for (double v = 0; v <= maxV + stepV / 2; v += stepV) {
        o << "<line x1=\"" << Num(left) << "\" x2=\"" << Num(W - right) << "\" y1=\"" << Num(Y(v)) << "\" y2=\"" << Num(Y(v))
          << "\" class=\"grid\"/>";
        o << "<text x=\"" << Num(left - 6) << "\" y=\"" << Num(Y(v) + 4) << "\" class=\"axis\" text-anchor=\"end\">"
          << Thousands(static_cast<std::int64_t>(v)) << "</text>\n";
    }
    for (double t = 0; t <= maxT + stepT / 2; t += stepT)
        o << "<text x=\"" << Num(X(t)) << "\" y=\"" << Num(H - bottom + 16) << "\" class=\"axis\" text-anchor=\"middle\">"
          << Num(t) << "</text>";
    o << "<text x=\"" << Num(left + plotW / 2) << "\" y=\"" << Num(H - 6)
      << "\" class=\"axis\" text-anchor=\"middle\">game time [minutes]</text>\n";
    for (const Mark& m : marks) {
        o << "<line x1=\"" << Num(X(m.minutes)) << "\" x2=\"" << Num(X(m.minutes)) << "\" y1=\"" << Num(top) << "\" y2=\""
          << Num(top + plotH) << "\" class=\"" << (m.level ? "level" : "unlock") << "\"><title>" << Escape(m.label)
          << " at " << Clock(m.minutes * 60) << "</title></line>";
        o << "<text transform=\"translate(" << Num(X(m.minutes) + 3) << "," << Num(top + 4) << ") rotate(90)\" class=\""
          << (m.level ? "levellabel" : "marklabel") << "\">" << Escape(m.label) << "</text>\n";
    }
    if (!s.points.empty()) {
        o << "<polyline fill=\"none\" stroke=\"" << s.colour << "\" stroke-width=\"2\" points=\"";
        for (const auto& [t, v] : s.points) o << Num(X(t)) << "," << Num(Y(v)) << " ";
        o << "\"/>\n";
    }
    o << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << plotW << "\" height=\"" << plotH
      << "\" class=\"frame\"/>\n</svg>\n";
    return o.str();
}

}  // namespace

EconomyReport::EconomyReport(double sampleInterval) : interval_(sampleInterval > 0 ? sampleInterval : 10.0) {}

void EconomyReport::Tick() {
    const double now = engine::Time::time();
    game::GameManager* manager = game::GameManager::Instance.get();
    if (manager != nullptr && manager != manager_.get()) OnSceneStarted(*manager, now);
    if (!progress_ && manager != nullptr) {
        // The manager shows its layout on its first frame; until then none is active.
        for (const auto& root : manager->levels) {
            if (!root || !root->activeInHierarchy()) continue;
            if (auto* p = root->GetComponent<game::LevelProgress>()) {
                progress_ = p;
                levelName_ = p->levelName.empty() ? root->name() : p->levelName;
                levels_.push_back({now, levelName_, false});
            }
        }
    }
    if (game::TileUpgrade::unlockedTileCount != tileCount_) {
        RecordUnlocks(now);
        tileCount_ = game::TileUpgrade::unlockedTileCount;
    }
    if (progress_ && progress_->levelComplete && !completionRecorded_) {
        completionRecorded_ = true;
        levels_.push_back({now, levelName_, true});
    }
    if (now + 1e-9 >= nextSample_) {
        Sample s;
        s.time = now;
        if (game::PlayerController* player = game::PlayerController::Instance.get()) {
            s.cash = player->Money();
            s.income = player->Revenue();
        }
        samples_.push_back(s);
        while (nextSample_ <= now + 1e-9) nextSample_ += interval_;
    }
}

void EconomyReport::OnSceneStarted(game::GameManager& manager, double now) {
    manager_ = &manager;
    progress_ = nullptr;
    levelName_.clear();
    sceneStart_ = now;
    completionRecorded_ = false;
    recordedZones_.clear();
}

void EconomyReport::RecordUnlocks(double now) {
    const game::PlayerController* player = game::PlayerController::Instance.get();
    for (game::TileUpgrade* zone : engine::Engine::Get().FindObjectsOfType<game::TileUpgrade>(true)) {
        const engine::GameObject& o = zone->gameObject();
        // A used zone hides itself; one removed on wake (another leads to its tile) is leaving.
        if (o.activeSelf() || o.IsDestroyRequested() || zone->isLocked) continue;
        const engine::Handle h = zone->handle();
        if (std::any_of(recordedZones_.begin(), recordedZones_.end(),
                        [h](const engine::RefBase& r) { return r.handle() == h; }))
            continue;
        recordedZones_.emplace_back(zone);
        Unlock u;
        u.time = now;
        u.level = levelName_;
        u.tile = zone->targetTransform ? zone->targetTransform->gameObject().name() : o.name();
        u.identifier = zone->tileData ? zone->tileData->tileIdentifier : zone->identifier;
        u.price = zone->tileData ? zone->tileData->tilePrice : zone->price;
        u.income = player != nullptr ? player->Revenue() : 0;
        u.restored = now - sceneStart_ < kRestoreWindow;
        unlocks_.push_back(std::move(u));
    }
}

std::string EconomyReport::Html() const {
    const double end = samples_.empty() ? 0 : samples_.back().time;
    Series cash{"Cash", "#2a9d4a", {}}, income{"Income per minute", "#c8102e", {}};
    for (const Sample& s : samples_) {
        cash.points.emplace_back(s.time / 60, s.cash);
        income.points.emplace_back(s.time / 60, s.income);
    }
    std::vector<Mark> marks;
    for (const Unlock& u : unlocks_)
        if (!u.restored) marks.push_back({u.time / 60, u.tile, false});
    for (const LevelEvent& l : levels_)
        if (l.completed) marks.push_back({l.time / 60, l.level + " complete", true});

    std::ostringstream o;
    o << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Mansion economy report</title>\n"
         "<style>body{font-family:system-ui,sans-serif;margin:24px;color:#222;max-width:1000px}"
         "h1{font-size:22px}h2{font-size:17px;margin-top:28px}table{border-collapse:collapse;font-size:13px}"
         "td,th{border-bottom:1px solid #ddd;padding:4px 10px;text-align:left}td.n,th.n{text-align:right}"
         "tr.restored{color:#999}svg .title{font-weight:600;font-size:14px}svg .axis{font-size:11px;fill:#555}"
         "svg .grid{stroke:#eee}svg .frame{fill:none;stroke:#bbb}svg .unlock{stroke:#6b7fd7;stroke-dasharray:4 3}"
         "svg .level{stroke:#111;stroke-width:2}svg .marklabel{font-size:10px;fill:#6b7fd7}"
         "svg .levellabel{font-size:11px;font-weight:600}</style></head><body>\n";
    o << "<h1>Economy report</h1>\n<p>" << Clock(end) << " of game time";
    if (!samples_.empty())
        o << "; at the end " << Thousands(samples_.back().cash) << " cash and an income of "
          << Thousands(samples_.back().income) << " per minute";
    o << ".</p>\n<ul>\n";
    for (const LevelEvent& l : levels_)
        o << "<li>" << Escape(l.level) << (l.completed ? " completed at " : " started at ") << Clock(l.time) << "</li>\n";
    o << "</ul>\n";
    o << Chart(cash, marks, end / 60) << Chart(income, marks, end / 60);
    o << "<h2>Tile unlocks</h2>\n<table><tr><th class=\"n\">#</th><th>Level</th><th>Tile</th><th>Identifier</th>"
         "<th class=\"n\">Unlocked at</th><th class=\"n\">Since the previous</th><th class=\"n\">Price</th>"
         "<th class=\"n\">Income then [/min]</th></tr>\n";
    double previous = 0;
    int n = 0;
    for (const Unlock& u : unlocks_) {
        o << "<tr" << (u.restored ? " class=\"restored\"" : "") << "><td class=\"n\">" << ++n << "</td><td>"
          << Escape(u.level) << "</td><td>" << Escape(u.tile) << (u.restored ? " (restored)" : "") << "</td><td>"
          << Escape(u.identifier) << "</td><td class=\"n\">" << Clock(u.time) << "</td><td class=\"n\">"
          << Clock(u.time - previous) << "</td><td class=\"n\">" << Thousands(u.price) << "</td><td class=\"n\">"
          << Thousands(u.income) << "</td></tr>\n";
        previous = u.time;
    }
    o << "</table>\n</body></html>\n";
    return o.str();
}

bool EconomyReport::Write(const std::string& path, std::string& error) const {
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        error = "cannot write the economy report " + path;
        return false;
    }
    out << Html();
    out.close();
    if (!out) {
        error = "writing the economy report " + path + " failed";
        return false;
    }
    return true;
}

}  // namespace sim
