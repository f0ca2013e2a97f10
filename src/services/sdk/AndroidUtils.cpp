/*
 * Asks the native device-services object about the device and converts analytics parameters into a
 * native bundle. The mobile-services answer is kept in two static fields, while the storefront is
 * asked for again on each call.
 */
#include "services/sdk/AndroidUtils.h"

#include <algorithm>
#include <cctype>

#include "engine/native/NativeClassNames.h"
#include "engine/platform/Platform.h"
#include "services/sdk/GKSDK.h"

namespace sdk {

engine::NativeObject AndroidUtils::DeviceServices() {
    return engine::Platform::bridge().GetStatic(engine::native::kDeviceServicesClass, "instance").Object();
}

bool AndroidUtils::IsHmsOnly() {
    if (hmsOnlyCached) return hmsOnlyValue;
    bool answer = DeviceServices().Call("IsHmsOnly").Bool();
    std::string forced = GKSDK::GetLocalParameter("FORCE_HMS");
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(forced.begin(), forced.end(), forced.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The setting can only turn the answer on: FORCE_HMS set to "false" does not override a device
    // that answers true.
    hmsOnlyValue = answer || forced == "true";
    hmsOnlyCached = true;
    return hmsOnlyValue;
}

AndroidUtils::Storefront AndroidUtils::GetStorefront() {
    engine::NativeObject services = DeviceServices();
    if (!services) return Storefront::GooglePlayStore;
    return services.Call("GetStorefront").Int() == 1 ? Storefront::HuaweiAppGallery : Storefront::GooglePlayStore;
}

engine::NativeBundle AndroidUtils::CreateAndroidBundleFromDictionary(const AnalyticsParameters& dict) {
    engine::NativeBundle bundle;
    for (const auto& entry : dict) {
        std::visit(
            [&bundle, &entry](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // The test is made at compile time because a plain if would still compile the Put
                // call for UnsupportedValue.
                if constexpr (!std::is_same_v<T, UnsupportedValue>) bundle.Put(entry.first, v);
            },
            entry.second);
    }
    return bundle;
}

// Clearing hmsOnlyCached makes the next IsHmsOnly ask the device and the configuration again.
void AndroidUtils::ResetClassState() {
    hmsOnlyCached = false;
    hmsOnlyValue = false;
}

}  // namespace sdk
