/*
 * Lists the component classes for the registry here, so callers need not include the providers'
 * headers.
 */
#include "sdk/tracking/TrackingTypes.h"

#include "engine/core/ComponentType.h"
#include "sdk/tracking/AppsFlyerProvider.h"
#include "sdk/tracking/FirebaseRemoteConfig.h"

namespace sdk {

void RegisterTrackingTypes() {
    engine::TypeRegistry::RegisterAll<AppsFlyerProvider, FirebaseRemoteConfig>();
}

}  // namespace sdk
