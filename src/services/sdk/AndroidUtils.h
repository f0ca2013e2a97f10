#pragma once
// Device facts the SDK layer needs, asked of the native device-services class once per run.
#include <cstdint>

#include "engine/platform/NativeValue.h"
#include "sdk/tracking/AnalyticsParameters.h"

namespace sdk {

class AndroidUtils {
public:
    enum class Storefront : std::uint8_t { GooglePlayStore = 0, HuaweiAppGallery = 1 };

    // True on devices with only the alternative mobile services (no analytics there), or when
    // the local configuration forces it ("FORCE_HMS" = "true" in any letter case). Decided on
    // the first call of a run.
    static bool IsHmsOnly();
    // The store the device reports; the main store when it does not answer.
    static Storefront GetStorefront();
    // Entries in order; values of kinds the bundle cannot carry are left out.
    static engine::NativeBundle CreateAndroidBundleFromDictionary(const AnalyticsParameters& dict);

    static inline bool hmsOnlyCached = false;
    static inline bool hmsOnlyValue = false;
    static void ResetClassState();

private:
    static engine::NativeObject DeviceServices();
};

}  // namespace sdk
