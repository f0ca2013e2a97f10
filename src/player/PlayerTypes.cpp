/*
 * Registers the avatar and camera components with the engine's type registry in one call.
 */
#include "player/PlayerTypes.h"

#include "engine/core/ComponentType.h"
#include "player/CameraController.h"
#include "player/PlayerController.h"

namespace game {

void RegisterPlayerTypes() {
    engine::TypeRegistry::RegisterAll<PlayerController, CameraController>();
}

}  // namespace game
