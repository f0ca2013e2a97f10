#include "game/GameTypes.h"

#include "customers/Actor.h"
#include "engine/core/ComponentType.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "player/PlayerController.h"
#include "services/game/HapticManager.h"
#include "services/game/NotificationManager.h"
#include "services/game/RatingManager.h"
#include "ui/UIManager.h"
#include "ui/VisibilitySwitch.h"

namespace game {

void RegisterGameTypes() {
    engine::TypeRegistry::RegisterAll<DataManager, GameManager, Actor, PlayerController, UIManager,
                                      VisibilitySwitch, HapticManager, RatingManager, NotificationManager>();
}

}  // namespace game
