#pragma once
// The play screen's helper classes: the flying rewards' path across the screen and the boost
// slots' closing behaviour, plus the popups' closing behaviour their controllers name.
namespace game {

void RegisterScreenTypes();

}  // namespace game
