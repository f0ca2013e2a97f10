/*
 * Makes the customer classes known to the engine through two registries: the components go in as
 * one list of types, the animator state behaviours one at a time under a text name.
 */
#include "customers/CustomerTypes.h"

#include "customers/AIController.h"
#include "customers/AIPoints.h"
#include "customers/AISpawner.h"
#include "customers/Actor.h"
#include "customers/DisableOnStateExitBehaviour.h"
#include "customers/EmojiController.h"
#include "customers/LookAtTransform.h"
#include "customers/RandomStartBehaviour.h"
#include "customers/Skirt.h"
#include "engine/anim/StateBehaviour.h"
#include "engine/core/ComponentType.h"

namespace game {

void RegisterCustomerTypes() {
    engine::TypeRegistry::RegisterAll<Actor, AISpawner, AIPoints, AIController, EmojiController,
                                      LookAtTransform, Skirt>();
    // The text is the key for the class and is written out by hand, so renaming the class does not
    // change it.
    engine::StateBehaviourRegistry::Register<RandomStartBehaviour>("RandomStartBehaviour");
    engine::StateBehaviourRegistry::Register<DisableOnStateExitBehaviour>("DisableOnStateExitBehaviour");
}

}  // namespace game
