/*
 * Adds MoneySpawner to the engine's type registry.
 */
#include "money/SpawnerTypes.h"

#include "engine/core/ComponentType.h"
#include "money/MoneySpawner.h"

namespace game {

void RegisterSpawnerTypes() { engine::TypeRegistry::RegisterAll<MoneySpawner>(); }

}  // namespace game
