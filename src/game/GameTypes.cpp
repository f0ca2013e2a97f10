#include "game/GameTypes.h"

#include "engine/core/ComponentType.h"
#include "game/DataManager.h"

namespace game {

void RegisterGameTypes() { engine::TypeRegistry::RegisterAll<DataManager>(); }

}  // namespace game
