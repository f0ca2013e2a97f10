#pragma once

namespace game {
// Registers every component class of the establishment with the engine's type registry.
void RegisterEstablishmentTypes();
}  // namespace game
