#pragma once

namespace game {
// Registers the cash machine's component class with the engine's type registry.
void RegisterSpawnerTypes();
}  // namespace game
