#pragma once

namespace game {
// Registers the component classes of the game flow, the avatar, the game screen and the game
// services (haptics, notifications, rating) with the engine's type registry.
void RegisterGameTypes();
}  // namespace game
