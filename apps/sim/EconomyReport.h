#pragma once
// The economy report of a run: the player's cash and income per minute sampled over game
// time, when each tile unlocked and each level was completed, written as one self-contained
// HTML page (inline SVG charts and a table of unlock times) for whoever balances the prices.
//
//     EconomyReport report;                  // before the first frame
//     ... after every frame: report.Tick();
//     report.Write("economy.html", error);
//
// Tick reads a few values per frame and looks wider only when the tile count or the scene
// changed, so a recording run stays as fast as a plain one.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace game {
class LevelProgress;
class GameManager;
}  // namespace game

namespace sim {

class EconomyReport {
public:
    struct Sample {
        double time = 0;          // [seconds of game time]
        std::int32_t cash = 0;
        std::int32_t income = 0;  // [cash/minute], boosts not included
    };
    struct Unlock {
        double time = 0;
        std::string level;      // the layout's name
        std::string tile;       // the tile's object name
        std::string identifier; // the tile's identifier
        std::int32_t price = 0;
        std::int32_t income = 0;
        bool restored = false;  // came back from an earlier scene while the scene started
    };
    struct LevelEvent {
        double time = 0;
        std::string level;
        bool completed = false;  // false: the level started
    };

    // `sampleInterval` [seconds of game time] between two samples of cash and income.
    explicit EconomyReport(double sampleInterval = 10.0);

    void Tick();
    bool Write(const std::string& path, std::string& error) const;
    // The page itself.
    std::string Html() const;

    const std::vector<Sample>& samples() const { return samples_; }
    const std::vector<Unlock>& unlocks() const { return unlocks_; }
    const std::vector<LevelEvent>& levels() const { return levels_; }

private:
    void OnSceneStarted(game::GameManager& manager, double now);
    void RecordUnlocks(double now);

    double interval_;
    double nextSample_ = 0;
    std::vector<Sample> samples_;
    std::vector<Unlock> unlocks_;
    std::vector<LevelEvent> levels_;

    engine::Ref<game::GameManager> manager_;
    engine::Ref<game::LevelProgress> progress_;
    std::string levelName_;
    double sceneStart_ = 0;
    bool completionRecorded_ = false;
    std::int32_t tileCount_ = 0;
    std::vector<engine::RefBase> recordedZones_;  // zones already in the table, this scene
};

}  // namespace sim
