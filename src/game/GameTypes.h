#pragma once

namespace game {
// Registers every component class of the game flow layer with the engine's type registry.
void RegisterGameTypes();
}  // namespace game
