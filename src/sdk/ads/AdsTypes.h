#pragma once

namespace sdk {
// Registers the ads providers' component classes (and the impression tracker they create)
// with the engine's type registry.
void RegisterAdsTypes();
}  // namespace sdk
