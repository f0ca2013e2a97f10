#pragma once
// The game screen's classes: its controller, the panels' show/hide switch, the flying rewards'
// path across the screen and the boost slots' closing behaviour, plus the popups' closing
// behaviour their controllers name.
namespace game {

void RegisterScreenTypes();

}  // namespace game
