/*
 * Registers the upgradable, purchase zone, gate and price display components with the type
 * registry, and two animation state behaviours with a registry of their own.
 */
#include "establishment/EstablishmentTypes.h"

#include "engine/anim/StateBehaviour.h"
#include "engine/core/ComponentType.h"
#include "establishment/GateController.h"
#include "establishment/ProgressClock.h"
#include "establishment/PurchaseZone.h"
#include "establishment/ShrinkAwayBehaviour.h"
#include "establishment/SlideChildBehaviour.h"
#include "establishment/Upgradable.h"

namespace game {

void RegisterEstablishmentTypes() {
    engine::TypeRegistry::RegisterAll<Upgradable, PurchaseZone, GateController, ProgressClock>();
    // State behaviours are registered under the string given here, so renaming the class alone
    // leaves that name unchanged.
    engine::StateBehaviourRegistry::Register<ShrinkAwayBehaviour>("ShrinkAwayBehaviour");
    engine::StateBehaviourRegistry::Register<SlideChildBehaviour>("SlideChildBehaviour");
}

}  // namespace game
