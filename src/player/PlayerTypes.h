#pragma once
// The player's classes: the avatar and the camera that follows it (the touch tracker has its
// own, DovrikTouchManager::RegisterTouchTypes).
namespace game {

void RegisterPlayerTypes();

}  // namespace game
