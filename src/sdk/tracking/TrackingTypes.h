#pragma once

namespace sdk {
// Registers the tracking providers' component classes with the engine's type registry.
void RegisterTrackingTypes();
}  // namespace sdk
