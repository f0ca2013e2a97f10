#pragma once

namespace game {
// Registers every component class of the game flow layer with the engine's type registry.
void RegisterGameTypes();
// Every class a scene of this game may name: the engine modules' and the game's.
void RegisterAllTypes();
}  // namespace game
