#pragma once
// The economy report of a run, for whoever balances the prices: the player's cash and income
// per minute sampled over game time, every purchase (when it became affordable, when it was
// bought, its price, the wait and its payback time), when each tile unlocked and each level
// was completed, and the run's settings. Written as one self-contained HTML page (inline SVG
// charts and tables) and, for a spreadsheet, the time series as CSV.
//
//     EconomyReport report;                  // before the first frame
//     ... after every frame: report.Tick();
//     report.Finish();                       // after the last frame
//     report.Write("economy.html", error);
//     report.WriteCsv("economy.csv", error);
//
// Tick reads the player's cash and income every frame and, ten times a second of game time,
// each object for sale's level and what is left to pay, so a recording run stays about as fast
// as a plain one. It looks wider only when the tile count or the scene changed.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace game {
class LevelProgress;
class GameManager;
class PurchaseZone;
class Upgradable;
}  // namespace game

namespace sim {

class EconomyReport {
public:
    struct Sample {
        double time = 0;  // [seconds of game time]
        std::int32_t cash = 0;
        std::int32_t income = 0;  // [cash/minute], boosts not included
        std::string level;        // the layout being played
        std::int32_t stage = 0;   // the stored level number: levels completed so far
    };
    struct Unlock {
        double time = 0;
        std::string level;       // the layout's name
        std::string tile;        // the tile's object name
        std::string identifier;  // the tile's identifier
        std::int32_t price = 0;
        std::int32_t income = 0;
        bool restored = false;  // came back from an earlier scene while the scene started
    };
    // One level of an upgradable object, or a one-shot purchase zone, paid for in play (the
    // replay of earlier payments at a scene start is not a purchase).
    struct Purchase {
        std::string level;              // the layout's name
        std::int32_t stage = 0;         // the stored level number it was bought in
        std::string object;             // the object's name
        std::string identifier;         // its preference key
        std::int32_t levelReached = 0;  // 1 for the first level bought
        std::int32_t price = 0;
        // [seconds of game time] when the player's cash first covered what was left to pay;
        // negative when it never did before the purchase (paid in instalments as cash came in,
        // or granted by an offer).
        double affordableAt = -1;
        double boughtAt = 0;
        // [cash/minute] the purchase added; negative: not known (another purchase completed
        // in the same tenth of a second)
        std::int32_t incomeGain = 0;
        bool HasWait() const { return affordableAt >= 0; }
        double Wait() const { return boughtAt - affordableAt; }  // [seconds]
        // [minutes] of the added income that pay the price back; negative: adds no income
        double Payback() const { return incomeGain > 0 ? static_cast<double>(price) / incomeGain : -1; }
    };
    struct LevelEvent {
        double time = 0;
        std::string level;
        bool completed = false;  // false: the level started
        std::int32_t stage = 0;  // the stored level number played
    };

    // Runs longer than this draw cash and income on logarithmic axes (when they span three
    // decades), so the cash piled up once all is bought does not flatten the rest of the run.
    static constexpr double kLogAxisAfter = 30 * 60;  // [seconds of game time]

    // `sampleInterval` [seconds of game time] between two samples of cash and income.
    explicit EconomyReport(double sampleInterval = 10.0);

    // The run's settings, as (setting, value) rows for the report's table.
    void SetRunSettings(std::vector<std::pair<std::string, std::string>> settings);
    // [seconds of game time] the run played before the game's clock last started from zero (a
    // relaunch between sittings): the report's times go on from there.
    void SetTimeOffset(double seconds) { offset_ = seconds; }
    double interval() const { return interval_; }
    void Tick();
    // A last sample at the end of the run, so the report ends where the run did.
    void Finish();
    bool Write(const std::string& path, std::string& error) const;
    bool WriteCsv(const std::string& path, std::string& error) const;
    // The page and the CSV text themselves.
    std::string Html() const;
    std::string Csv() const;

    const std::vector<Sample>& samples() const { return samples_; }
    const std::vector<Unlock>& unlocks() const { return unlocks_; }
    const std::vector<Purchase>& purchases() const { return purchases_; }
    const std::vector<LevelEvent>& levels() const { return levels_; }

private:
    // Something for sale in the scene (an upgradable object or a purchase zone, one of the
    // two set) as the last frame left it.
    struct Watched {
        engine::Ref<game::Upgradable> upgradable;
        engine::Ref<game::PurchaseZone> zone;
        std::int32_t level = 0;  // a zone: 1 once paid
        std::int32_t price = 0;  // of the level for sale
        double affordableAt = -1;
    };

    void OnSceneStarted(game::GameManager& manager, double now);
    void RecordUnlocks(double now);
    void WatchPurchases(double now, std::int32_t cash, std::int32_t income);
    void AddPurchase(const Watched& w, const engine::GameObject& object, const std::string& identifier,
                     std::int32_t levelReached, double now, std::int32_t incomeGain);
    void AddSample(double now);

    double Now() const;
    static std::int32_t Stage();

    double interval_;
    double offset_ = 0;
    double nextSample_ = 0;
    std::vector<std::pair<std::string, std::string>> settings_;
    std::vector<Sample> samples_;
    std::vector<Unlock> unlocks_;
    std::vector<Purchase> purchases_;
    std::vector<LevelEvent> levels_;

    engine::Ref<game::GameManager> manager_;
    engine::Ref<game::LevelProgress> progress_;
    std::string levelName_;
    double sceneStart_ = 0;
    bool completionRecorded_ = false;
    std::int32_t tileCount_ = 0;
    std::vector<engine::RefBase> recordedZones_;  // zones already in the table, this scene
    std::vector<Watched> watched_;
    std::int32_t lastIncome_ = 0;
    double nextWatch_ = 0;
};

}  // namespace sim
