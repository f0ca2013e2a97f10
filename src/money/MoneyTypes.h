#pragma once

namespace game {
// Registers every component class of the money flow with the engine's type registry.
void RegisterMoneyTypes();
}  // namespace game
