#include "game/GameTypes.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Transform.h"
#include "game/DataManager.h"

namespace game {

void RegisterGameTypes() { engine::TypeRegistry::RegisterAll<DataManager>(); }

void RegisterAllTypes() {
    engine::TypeRegistry::RegisterAll<engine::Transform>();
    RegisterGameTypes();
}

}  // namespace game
