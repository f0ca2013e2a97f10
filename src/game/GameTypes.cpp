/*
 * Hands the five component classes to the engine's type registry in one call; a new component
 * class of this group belongs in the same list.
 */
#include "game/GameTypes.h"

#include "engine/core/ComponentType.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "services/game/HapticManager.h"
#include "services/game/NotificationManager.h"
#include "services/game/RatingManager.h"

namespace game {

void RegisterGameTypes() {
    engine::TypeRegistry::RegisterAll<DataManager, GameManager, HapticManager, RatingManager,
                                      NotificationManager>();
}

}  // namespace game
