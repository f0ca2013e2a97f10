/*
 * Follows a run frame by frame and turns what it saw into an HTML page with charts and tables, and
 * a CSV time series. Tick does the collecting: it notices a new scene, finds the layout in play,
 * then records unlocks, completions, purchases and periodic samples, in that order, because the
 * later steps use the level name and the scene start set by the earlier ones. The collected lists
 * grow across scenes, while the watch list and the recorded zones start afresh with each one.
 * Finish must come after the last Tick and before writing, since the output takes its end time
 * from the last sample.
 */
#include "EconomyReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "ReportHtml.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "establishment/LevelProgress.h"
#include "establishment/PurchaseZone.h"
#include "establishment/TileUpgrade.h"
#include "establishment/Upgradable.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "game/Prices.h"
#include "player/PlayerController.h"

namespace sim {

namespace {

// Unlocks and level-ups this close to a scene start are the replay of earlier scenes, not
// purchases.
constexpr double kRestoreWindow = 2.0;  // [seconds of game time]
// How often the objects for sale are looked at: what a purchase's times are precise to. Every
// frame would cost the run some 7 % more.
constexpr double kWatchInterval = 0.1;  // [seconds of game time]

using html::Axis;
using html::Clock;
using html::Escape;
using html::Num;
using html::Thousands;

// One curve of a chart. The title goes into the markup unescaped, so it must hold no markup
// characters.
struct Series {
    const char* title;
    const char* colour;
    std::vector<std::pair<double, double>> points;  // (minutes, value)
};

struct Mark {
    double minutes;
    std::string label;
    bool level;  // a level completion: drawn stronger, and labelled first
};

// Marker labels sit in rows above the plot, each where its marker is; a label goes into the
// first row where it overlaps no other, and one that fits in none is left out (its marker keeps
// the name as a tooltip, and the tables list every unlock).
constexpr int kLabelRows = 4;
constexpr double kRowHeight = 13;  // [pixels]
constexpr double kLabelGap = 6;    // [pixels] between two labels of a row

// Estimates a width in pixels without font metrics, erring on the wide side so that labels don't
// collide. A seven-letter tile name gives 7 * 10 * 0.62 = 43.4, a 14-letter level label 14 * 11 *
// 0.66 = 101.6. It counts bytes, so accented UTF-8 text comes out wider still.
double LabelWidth(const std::string& text, bool level) {
    // Proportional faces stay under 0.62 em a character on average; bold is a little wider.
    const double em = level ? 11 : 10;
    return static_cast<double>(text.size()) * em * (level ? 0.66 : 0.62);
}

// `mark` points into the vector given to PlaceLabels, which must outlive the placed labels and
// stay unchanged meanwhile.
struct PlacedLabel {
    const Mark* mark;
    int row;
    double x0, x1;  // the label's extent [pixels]
    bool toLeft;    // set before the marker, the marker at its right end
};

// Places labels greedily: each takes the topmost free row and is never moved afterwards, so the
// order in which they are tried decides which ones are dropped when space runs out.
std::vector<PlacedLabel> PlaceLabels(const std::vector<Mark>& marks, const Axis& axis, double rightEdge) {
    std::vector<const Mark*> order;
    for (const Mark& m : marks) order.push_back(&m);
    // Level completions come first and so get their space before any unlock; within each kind the
    // earlier one wins. The stable sort keeps marks of the same minute in the order they were
    // recorded.
    std::stable_sort(order.begin(), order.end(), [](const Mark* a, const Mark* b) {
        if (a->level != b->level) return a->level;
        return a->minutes < b->minutes;
    });
    std::vector<PlacedLabel> placed;
    for (const Mark* m : order) {
        const double x = axis.At(m->minutes), w = LabelWidth(m->label, m->level);
        PlacedLabel p{m, -1, x + 3, x + 3 + w, false};
        // A label that would pass the right edge flips to the other side of its marker. With the
        // marker at 900, a width of 101.6 and the edge at 958, it would end at 1004.6, so it spans
        // 795.4 to 897 instead.
        if (p.x1 > rightEdge) p = {m, -1, x - 3 - w, x - 3, true};
        for (int row = 0; row < kLabelRows && p.row < 0; ++row) {
            bool free = std::none_of(placed.begin(), placed.end(), [&](const PlacedLabel& q) {
                // Intervals closer than the gap count as overlapping: a label starting at 103
                // clashes with one ending at 98, since 103 < 98 + 6.
                return q.row == row && p.x0 < q.x1 + kLabelGap && q.x0 < p.x1 + kLabelGap;
            });
            if (free) p.row = row;
        }
        if (p.row >= 0) placed.push_back(p);
    }
    return placed;
}

// A long run's values draw logarithmically when they span three decades or more: the cash
// piled up once everything is bought would flatten the rest of the run.
std::string Chart(const Series& s, const std::vector<Mark>& marks, double endMinutes, bool longRun) {
    constexpr double W = 960, left = 78, right = 20, bottom = 42, plotH = 250;
    const double plotW = W - left - right;
    Axis axis;
    // At least one minute, so that a run without samples still has an axis of nonzero length.
    axis.hi = std::max(endMinutes, 1.0);
    axis.start = left;
    axis.length = plotW;

    // The labels must be placed before the plot is laid out, because the number of rows they use
    // sets where the plot begins.
    const std::vector<PlacedLabel> labels = PlaceLabels(marks, axis, W - 2);
    int rows = 0;
    for (const PlacedLabel& l : labels) rows = std::max(rows, l.row + 1);
    // Two rows of labels give 28 + 26 + 4 = 58 and a total height of 350; without labels the plot
    // starts at 28 and the height is 320.
    const double top = 28 + rows * kRowHeight + (rows > 0 ? 4 : 0);
    const double H = top + plotH + bottom;

    // Starts at 1 so that an all-zero or empty series still gets a usable value range.
    double maxV = 1;
    for (const auto& [t, v] : s.points) maxV = std::max(maxV, v);
    const Axis values = html::ValueAxis(maxV, longRun, top, plotH);
    const bool logValues = values.log;

    std::ostringstream o;
    o << "<svg viewBox=\"0 0 " << W << " " << Num(H) << "\" width=\"100%\" role=\"img\" aria-label=\""
      << s.title << "\">\n";
    o << "<text x=\"" << left << "\" y=\"18\" class=\"title\">" << s.title
      << (logValues ? " (logarithmic)" : "") << "</text>\n";
    o << html::TimeChartGrid(values, axis, left, right, W, H, bottom);
    for (const Mark& m : marks) {
        const double x = axis.At(m.minutes);
        o << "<line x1=\"" << Num(x) << "\" x2=\"" << Num(x) << "\" y1=\"" << Num(top) << "\" y2=\""
          << Num(top + plotH) << "\" class=\"" << (m.level ? "level" : "unlock") << "\"><title>"
          << Escape(m.label) << " at " << Clock(m.minutes * 60) << "</title></line>\n";
    }
    for (const PlacedLabel& l : labels) {
        // Row 0 has its baseline at 38, row 1 at 51. The leader line runs from beside the text
        // down to the plot's top edge, tying a label in a high row to its marker.
        const double x = axis.At(l.mark->minutes), baseline = 28 + (l.row + 1) * kRowHeight - 3;
        o << "<line x1=\"" << Num(x) << "\" x2=\"" << Num(x) << "\" y1=\"" << Num(baseline - 9) << "\" y2=\""
          << Num(top) << "\" class=\"leader\"/>";
        // A flipped label is anchored at its end, so the text stops right before the marker even
        // where the estimated width is off.
        o << "<text x=\"" << Num(l.toLeft ? l.x1 : l.x0) << "\" y=\"" << Num(baseline) << "\""
          << (l.toLeft ? " text-anchor=\"end\"" : "") << " class=\""
          << (l.mark->level ? "levellabel" : "marklabel") << "\">" << Escape(l.mark->label) << "</text>\n";
    }
    if (!s.points.empty()) {
        o << "<polyline fill=\"none\" stroke=\"" << s.colour << "\" stroke-width=\"2\" points=\"";
        for (const auto& [t, v] : s.points) o << Num(axis.At(t)) << "," << Num(values.At(v)) << " ";
        o << "\"/>\n";
    }
    o << "<rect x=\"" << left << "\" y=\"" << Num(top) << "\" width=\"" << plotW << "\" height=\"" << plotH
      << "\" class=\"frame\"/>\n</svg>\n";
    if (labels.size() < marks.size())
        o << "<p class=\"note\">" << marks.size() - labels.size()
          << " marker labels left out for room; a marker shows its name when pointed at.</p>\n";
    return o.str();
}

}  // namespace

// An interval of zero, below zero or NaN becomes 10 seconds. Tick steps nextSample_ forward by it
// in a loop that would never end with a step of zero.
EconomyReport::EconomyReport(double sampleInterval) : interval_(sampleInterval > 0 ? sampleInterval : 10.0) {}

void EconomyReport::SetRunSettings(std::vector<std::pair<std::string, std::string>> settings) {
    settings_ = std::move(settings);
}

// Tick and Finish both take their time from here, so all recorded times share one origin.
// Comparing them with a bare engine time would mix two clocks whenever offset_ isn't zero.
double EconomyReport::Now() const {
    return offset_ + engine::Time::time();
}

std::int32_t EconomyReport::Stage() {
    const game::DataManager* data = game::DataManager::Instance.get();
    return data != nullptr ? data->Level() : 0;
}

// Call once per frame. It polls the game's state instead of being told of events, so an event's
// time is that of the frame, or of the look, that noticed it.
void EconomyReport::Tick() {
    const double now = Now();
    game::GameManager* manager = game::GameManager::Instance.get();
    // Another manager object means another scene. The per-scene state must be reset before
    // anything below reads it, or the new scene's events would be booked under the old level name.
    if (manager != nullptr && manager != manager_.get()) OnSceneStarted(*manager, now);
    if (!progress_ && manager != nullptr) {
        // The manager shows its layout on its first frame; until then none is active.
        for (const auto& root : manager->levels) {
            if (!root || !root->activeInHierarchy()) continue;
            if (auto* p = root->GetComponent<game::LevelProgress>()) {
                progress_ = p;
                levelName_ = p->levelName.empty() ? root->name() : p->levelName;
                levels_.push_back({now, levelName_, false, Stage()});
            }
        }
    }
    // The counter serves as a cheap change signal: the search through all zones runs when it
    // differs from the last value seen, in either direction.
    if (game::TileUpgrade::unlockedTileCount != tileCount_) {
        RecordUnlocks(now);
        tileCount_ = game::TileUpgrade::unlockedTileCount;
    }
    // `levelComplete` is polled every frame, so the flag limits the record to one per scene.
    if (progress_ && progress_->levelComplete && !completionRecorded_) {
        completionRecorded_ = true;
        // Takes the stage from the layout's start event, so that both events of a layout carry the
        // same number even if the stored level has changed since.
        levels_.push_back({now, levelName_, true, levels_.empty() ? Stage() : levels_.back().stage});
    }
    const game::PlayerController* player = game::PlayerController::Instance.get();
    const std::int32_t cash = player != nullptr ? player->Money() : 0;
    const std::int32_t income = player != nullptr ? player->Revenue() : 0;
    // The small tolerance absorbs rounding: ten steps of 0.1 add up to slightly less than 1, which
    // would otherwise put a due look off by a frame.
    if (now + 1e-9 >= nextWatch_) {
        WatchPurchases(now, cash, income);
        // Must follow WatchPurchases, which takes the income of the previous look as the base for
        // what a purchase added.
        lastIncome_ = income;
        nextWatch_ = now + kWatchInterval;
    }
    // Samples stay on the grid of the interval. If a frame lands at 34 with a sample due at 10 and
    // an interval of 10, one sample is taken and the next is due at 40, with no burst to catch up.
    if (now + 1e-9 >= nextSample_) {
        AddSample(now);
        while (nextSample_ <= now + 1e-9) nextSample_ += interval_;
    }
}

// Adds the closing state unless the last sample already has this time, so a second call at the
// same time adds nothing.
void EconomyReport::Finish() {
    const double now = Now();
    if (samples_.empty() || samples_.back().time < now - 1e-9) AddSample(now);
}

void EconomyReport::AddSample(double now) {
    Sample s;
    s.time = now;
    s.level = levelName_;
    s.stage = Stage();
    if (const game::PlayerController* player = game::PlayerController::Instance.get()) {
        s.cash = player->Money();
        s.income = player->Revenue();
    }
    samples_.push_back(std::move(s));
}

// Forgets what belongs to the previous scene but keeps the samples, unlocks, purchases and level
// events, which span the whole run.
void EconomyReport::OnSceneStarted(game::GameManager& manager, double now) {
    manager_ = &manager;
    progress_ = nullptr;
    levelName_.clear();
    sceneStart_ = now;
    // Makes the first look happen in this same Tick, so that the baseline levels are refreshed
    // from the start.
    nextWatch_ = now;
    completionRecorded_ = false;
    recordedZones_.clear();
    // Everything for sale the scene holds, what is not yet shown too (a tile's furniture).
    watched_.clear();
    // The present level is the baseline that later looks compare with, and -1 means not yet
    // affordable. `true` asks for inactive objects as well.
    for (game::Upgradable* u : engine::Engine::Get().FindObjectsOfType<game::Upgradable>(true))
        watched_.push_back({u, {}, u->upgradeLevel, u->price, -1});
    for (game::PurchaseZone* z : engine::Engine::Get().FindObjectsOfType<game::PurchaseZone>(true))
        watched_.push_back({{}, z, z->price > 0 ? 0 : 1, z->price, -1});
}

// Takes price and affordable time from the watch entry as the previous look left them. It must
// therefore run before the entry is refreshed, as by then the object may already show the price of
// its next level.
void EconomyReport::AddPurchase(const Watched& w, const engine::GameObject& object,
                                const std::string& identifier, std::int32_t levelReached, double now,
                                std::int32_t incomeGain) {
    Purchase p;
    p.level = levelName_;
    p.stage = levels_.empty() ? Stage() : levels_.back().stage;
    p.object = object.name();
    p.identifier = identifier;
    p.levelReached = levelReached;
    p.price = w.price;
    p.affordableAt = w.affordableAt;
    p.boughtAt = now;
    p.incomeGain = incomeGain;
    purchases_.push_back(std::move(p));
}

// Detects purchases by comparing each object's level with the one seen at the last look. An entry
// whose object is gone matches neither branch and is skipped.
void EconomyReport::WatchPurchases(double now, std::int32_t cash, std::int32_t income) {
    // During the replay the levels still update the baseline but make no purchases: an object
    // restored from level 0 to 3 within the first 2 seconds is then watched from level 3.
    const bool replaying = now - sceneStart_ < kRestoreWindow;
    // Remembers where this look's purchases begin. If the list grows from 7 to 9, entries 7 and 8
    // get an income gain of -1, which the table shows as a dash; a single new entry keeps its
    // gain.
    const std::size_t before = purchases_.size();
    for (Watched& w : watched_) {
        // What is still to pay decides when it became affordable: the player pays in
        // instalments and may have paid some already.
        std::int32_t level = 0, left = 0;
        bool forSale = false;
        if (const game::Upgradable* u = w.upgradable.get()) {
            level = u->upgradeLevel;
            if (level > w.level && !replaying)
                AddPurchase(w, u->gameObject(), u->identifier, level, now, income - lastIncome_);
            // Each level has its own waiting time, so a change of level clears the moment noted
            // for the previous one.
            if (level != w.level) w.affordableAt = -1;
            // The level doubles as the index of the next upgrade: with three entries, levels 0 to
            // 2 can still be bought and level 3 is the last.
            forSale = u->gameObject().activeInHierarchy() &&
                      static_cast<std::size_t>(level) < u->upgradeDatas.size();
            left = u->sendAmount;
            w.price = u->price;
        } else if (const game::PurchaseZone* z = w.zone.get()) {
            // A zone has no levels, so its price stands in: above zero it is unsold (0), otherwise
            // bought (1). As `price` here is what is left to pay, the entry keeps the price from
            // the scene's start for the report.
            level = z->price > 0 ? 0 : 1;
            if (level > w.level && !replaying)
                AddPurchase(w, z->gameObject(), z->gameObject().name(), 1, now, 0);
            forSale = level == 0 && z->gameObject().activeInHierarchy();
            left = z->price;
        } else {
            continue;
        }
        w.level = level;
        // Notes the first look at which the cash sufficed, and keeps it if the cash drops again.
        // With 200 left to pay, 150 in cash at 40.0 and 210 at 40.1, it stays at 40.1 until the
        // level changes.
        if (forSale && w.affordableAt < 0 && cash >= left) w.affordableAt = now;
    }
    // Two purchases since the last look share one change of income: whose share is whose is
    // not known.
    if (purchases_.size() > before + 1)
        for (std::size_t i = before; i < purchases_.size(); ++i) purchases_[i].incomeGain = -1;
}

// Searches inactive zones too, since a used one is hidden. Each search meets the earlier unlocks
// again, hence the list of recorded zones.
void EconomyReport::RecordUnlocks(double now) {
    const game::PlayerController* player = game::PlayerController::Instance.get();
    for (game::TileUpgrade* zone : engine::Engine::Get().FindObjectsOfType<game::TileUpgrade>(true)) {
        // The test below uses the object's own active flag, so a zone that is hidden merely
        // because its parent is inactive doesn't count as used.
        const engine::GameObject& o = zone->gameObject();
        // A used zone hides itself; one removed on wake (another leads to its tile) is leaving.
        if (o.activeSelf() || o.IsDestroyRequested() || zone->isLocked) continue;
        // Compares handles, so two zones with equal names or identifiers are still told apart.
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
        // What the player paid: the scene's price times the multiplier in force.
        u.price = zone->tileData ? game::Prices::Of(zone->tileData->tilePrice) : zone->price;
        u.income = player != nullptr ? player->Revenue() : 0;
        // Restored unlocks are kept and flagged: the table lists them, while the charts leave out
        // their markers.
        u.restored = now - sceneStart_ < kRestoreWindow;
        unlocks_.push_back(std::move(u));
    }
}

// Builds the page from the collected lists without touching the game, so it can run after the
// scene is gone. Text from the game and the settings is escaped on its way in.
std::string EconomyReport::Html() const {
    // The last sample stands for the end of the run, which is why Finish has to add one. Without
    // samples the end is 0 and the headline leaves out cash and income.
    const double end = samples_.empty() ? 0 : samples_.back().time;
    const bool longRun = end > kLogAxisAfter;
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
    o << html::PageHead("Mansion economy report");
    // The same figures as the runner's summary: the state after the last frame.
    o << "<h1>Economy report</h1>\n<p class=\"headline\">" << Clock(end) << " of game time";
    if (!samples_.empty())
        o << "; at the end " << Thousands(samples_.back().cash) << " cash and an income of "
          << Thousands(samples_.back().income) << " per minute";
    o << "; " << purchases_.size() << " purchases.</p>\n<ul>\n";
    for (const LevelEvent& l : levels_)
        o << "<li>" << Escape(l.level) << (l.completed ? " completed at " : " started at ") << Clock(l.time)
          << "</li>\n";
    o << "</ul>\n";
    // Both charts get the same marks and end time, so their time axes and markers line up one
    // above the other.
    o << Chart(cash, marks, end / 60, longRun) << Chart(income, marks, end / 60, longRun);

    o << "<h2>Purchases</h2>\n<table class=\"purchases\"><tr><th "
         "class=\"n\">#</th><th>Level</th><th>Object</th>"
         "<th class=\"n\">Level bought</th><th class=\"n\">Price</th><th class=\"n\">Affordable at</th>"
         "<th class=\"n\">Bought at</th><th class=\"n\">Wait</th><th class=\"n\">Income added [/min]</th>"
         "<th class=\"n\">Payback [min]</th></tr>\n";
    int n = 0;
    for (const Purchase& p : purchases_) {
        o << "<tr><td class=\"n\">" << ++n << "</td><td>" << Escape(p.level) << "</td><td title=\""
          << Escape(p.identifier) << "\">" << Escape(p.object) << "</td><td class=\"n\">" << p.levelReached
          << "</td><td class=\"n\">" << Thousands(p.price) << "</td><td class=\"n\">"
          << (p.HasWait() ? Clock(p.affordableAt) : "&mdash;") << "</td><td class=\"n\">" << Clock(p.boughtAt)
          << "</td><td class=\"n\">" << (p.HasWait() ? Clock(p.Wait()) : "&mdash;") << "</td><td class=\"n\">"
          << (p.incomeGain >= 0 ? Thousands(p.incomeGain) : "&mdash;") << "</td><td class=\"n\">"
          << (p.Payback() >= 0 ? Num(p.Payback()) : "&mdash;") << "</td></tr>\n";
    }
    o << "</table>\n<p class=\"note\">Affordable at: when the cash first covered what was left to pay "
         "(&mdash;: "
         "paid as the cash came in, or given by an offer). Payback: the price over the income it "
         "added.</p>\n";

    o << "<h2>Tile unlocks</h2>\n<table><tr><th "
         "class=\"n\">#</th><th>Level</th><th>Tile</th><th>Identifier</th>"
         "<th class=\"n\">Unlocked at</th><th class=\"n\">Since the previous</th><th class=\"n\">Price</th>"
         "<th class=\"n\">Income then [/min]</th></tr>\n";
    // The first row counts from the start of the run. Unlocks at 65 and 150 seconds show waits of
    // 65 and 85; restored rows move this time on as well.
    double previous = 0;
    n = 0;
    for (const Unlock& u : unlocks_) {
        o << "<tr" << (u.restored ? " class=\"restored\"" : "") << "><td class=\"n\">" << ++n << "</td><td>"
          << Escape(u.level) << "</td><td>" << Escape(u.tile) << (u.restored ? " (restored)" : "")
          << "</td><td>" << Escape(u.identifier) << "</td><td class=\"n\">" << Clock(u.time)
          << "</td><td class=\"n\">" << Clock(u.time - previous) << "</td><td class=\"n\">"
          << Thousands(u.price) << "</td><td class=\"n\">" << Thousands(u.income) << "</td></tr>\n";
        previous = u.time;
    }
    o << "</table>\n";

    o << "<h2>Run settings</h2>\n<table class=\"settings\"><tr><th>Setting</th><th>Value</th></tr>\n";
    for (const auto& [name, value] : settings_)
        o << "<tr><td>" << Escape(name) << "</td><td>" << Escape(value) << "</td></tr>\n";
    o << "</table>\n</body></html>\n";
    return o.str();
}

std::string EconomyReport::Csv() const {
    std::ostringstream o;
    o << "game_time_s,cash,income_per_minute,level\n";
    for (const Sample& s : samples_) {
        // A level name is the designer's text: quoted, with its quotes doubled.
        std::string level;
        // A name such as The "Grand" is written as "The ""Grand""", so commas and quotes in it
        // don't split the column.
        for (char c : s.level) level += c == '"' ? std::string("\"\"") : std::string(1, c);
        char time[32];
        // A fixed three decimals keep the milliseconds late in a run, where the stream's default
        // of six significant digits would turn 12345.678 into 12345.7.
        std::snprintf(time, sizeof time, "%.3f", s.time);
        o << time << "," << s.cash << "," << s.income << ",\"" << level << "\"\n";
    }
    return o.str();
}

// Renders what has been collected up to this call, so a report written before Finish may lack the
// run's last stretch. WriteCsv works the same way.
bool EconomyReport::Write(const std::string& path, std::string& error) const {
    return html::WriteText(path, "economy report", Html(), error);
}

bool EconomyReport::WriteCsv(const std::string& path, std::string& error) const {
    return html::WriteText(path, "economy time series", Csv(), error);
}

}  // namespace sim
