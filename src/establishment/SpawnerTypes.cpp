/*
 * Makes MoneySpawner known to the engine's type registry through one call.
 */
#include "establishment/SpawnerTypes.h"

#include "engine/core/ComponentType.h"
#include "establishment/MoneySpawner.h"

namespace game {

void RegisterSpawnerTypes() { engine::TypeRegistry::RegisterAll<MoneySpawner>(); }

}  // namespace game
