#pragma once

namespace game {
// Registers the component classes of the game flow (the level's manager, the stored settings)
// and the game services (haptics, notifications, rating) with the engine's type registry.
void RegisterGameTypes();
}  // namespace game
