#pragma once
// What a worker asks of the game screen: the free-level offer for the level it just reached.
// The screen binds it to Port<WorkerScreen> when it wakes.
#include <cstdint>
#include <string>

namespace game {

class Worker;

class WorkerScreen {
public:
    // Opens the offer unless a popup is already up; `worker` is the one a claim upgrades.
    // `sprite` names the worker's portrait; `level` is the index of the level just reached.
    virtual void ShowFreeLevelPopup(Worker& worker, const std::string& sprite, const std::string& name,
                                    std::int32_t level, std::int32_t price, bool showContinueButton) = 0;

protected:
    ~WorkerScreen() = default;
};

}  // namespace game
