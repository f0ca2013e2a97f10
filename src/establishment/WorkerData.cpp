/*
 * Loads a worker's level list from its asset fields and rejects a list the worker code could not
 * price.
 */
#include "establishment/WorkerData.h"

namespace game {

void LevelData::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "LevelPrice", LevelPrice);
    engine::Field(v, "LevelName", LevelName);
    engine::Field(v, "LevelImage", LevelImage);
    engine::Field(v, "LevelObject", LevelObject);
    engine::Field(v, "interactionAnimation", interactionAnimation);
}

void WorkerData::Fields(engine::FieldVisitor& v) { engine::Field(v, "Levels", Levels); }

bool WorkerData::Validate(std::string& error) {
    if (Levels.empty()) {
        error = "/fields/Levels: a worker needs at least one level";
        return false;
    }
    // Stops at the first bad entry and names its zero-based index: a negative price in the third
    // level reports /fields/Levels/2/LevelPrice. A price of 0 passes.
    for (std::size_t i = 0; i < Levels.size(); ++i)
        if (Levels[i].LevelPrice < 0) {
            error = "/fields/Levels/" + std::to_string(i) + "/LevelPrice: a price cannot be negative";
            return false;
        }
    return true;
}

}  // namespace game
