#pragma once

namespace game {
// Registers the workers', bartenders', tiles' and level-progress component classes with the engine's type
// registry (their assets, WorkerData and TileData, need no registration).
void RegisterGrowthTypes();
}  // namespace game
