/*
 * Registers the worker, bartender, tile upgrade, tile and level progress components with the type
 * registry in one call.
 */
#include "establishment/GrowthTypes.h"

#include "engine/core/ComponentType.h"
#include "establishment/Bartender.h"
#include "establishment/LevelProgress.h"
#include "establishment/TileController.h"
#include "establishment/TileUpgrade.h"
#include "establishment/Worker.h"

namespace game {

void RegisterGrowthTypes() { engine::TypeRegistry::RegisterAll<Worker, Bartender, TileUpgrade, TileController, LevelProgress>(); }

}  // namespace game
