/*
 * Adds Collectable to the engine's type registry.
 */
#include "money/MoneyTypes.h"

#include "engine/core/ComponentType.h"
#include "money/Collectable.h"

namespace game {

void RegisterMoneyTypes() {
    engine::TypeRegistry::RegisterAll<Collectable>();
}

}  // namespace game
