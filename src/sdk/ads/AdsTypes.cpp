/*
 * One call makes both ads providers and the impression tracker known to the engine's type
 * registry.
 */
#include "sdk/ads/AdsTypes.h"

#include "engine/core/ComponentType.h"
#include "sdk/ads/IronSourceProvider.h"
#include "sdk/ads/MoPubProvider.h"
#include "sdk/tracking/AdImpressionTracker.h"

namespace sdk {

void RegisterAdsTypes() {
    engine::TypeRegistry::RegisterAll<MoPubProvider, IronSourceProvider, AdImpressionTracker>();
}

}  // namespace sdk
