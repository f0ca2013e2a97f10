#include "ui/ScreenTypes.h"

#include "customers/DisableOnStateExitBehaviour.h"
#include "engine/anim/StateBehaviour.h"
#include "engine/core/ComponentType.h"
#include "ui/FlyAcross.h"
#include "ui/HideOnStateExitBehaviour.h"
#include "ui/UIManager.h"
#include "ui/VisibilitySwitch.h"

namespace game {

void RegisterScreenTypes() {
    engine::TypeRegistry::RegisterAll<UIManager, VisibilitySwitch, FlyAcross>();
    engine::StateBehaviourRegistry::Register<HideOnStateExitBehaviour>("HideOnStateExitBehaviour");
    // The popups' controller names it; registering the same class again changes nothing.
    engine::StateBehaviourRegistry::Register<DisableOnStateExitBehaviour>("DisableOnStateExitBehaviour");
}

}  // namespace game
