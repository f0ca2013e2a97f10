/*
 * Answers device questions from an options struct instead of a real device. MakeClass wires the
 * methods onto one object and publishes it as a static field; their lambdas read the options at
 * call time, so a value changed by a setter shows in the next answer.
 */
#include "engine/native/SimulatedDeviceServices.h"

#include <algorithm>

#include "engine/native/NativeClassNames.h"
#include "engine/platform/SimulatedAndroidBridge.h"

namespace engine {

std::shared_ptr<NativeClass> SimulatedDeviceServices::MakeClass(const std::shared_ptr<SimulatedDeviceServices>& self) {
    const std::shared_ptr<SimulatedDeviceServices>& plugin = self;  // the bridge keeps the plugin alive
    auto instance = std::make_shared<SimulatedNativeObject>(native::kDeviceServicesClass);
    // Capturing the reference by value copies the shared_ptr itself, so the lambda still owns the
    // plugin after self is gone.
    instance->Method("IsHmsOnly", {}, [plugin](const NativeCall&) {
        const auto& s = plugin;
        if (!s) return NativeValue(false);
        ++s->hmsQueries_;
        return NativeValue(s->options_.hmsOnly);
    });
    instance->Method("GetStorefront", {}, [plugin](const NativeCall&) {
        const auto& s = plugin;
        return NativeValue(static_cast<std::int32_t>(s ? s->options_.storefront : 0));
    });
    instance->Method("GetRegion", {}, [plugin](const NativeCall&) {
        const auto& s = plugin;
        return NativeValue(s ? s->options_.region : std::string());
    });
    instance->Method("IsAppInstalled", {NativeType::String}, [plugin](const NativeCall& c) {
        const auto& s = plugin;
        if (!s) return NativeValue(false);
        const auto& apps = s->options_.installedApps;
        // The package name must match exactly; with an empty list the answer is false.
        return NativeValue(std::find(apps.begin(), apps.end(), c.String(0)) != apps.end());
    });
    auto cls = std::make_shared<NativeClass>(native::kDeviceServicesClass);
    cls->StaticField("instance", NativeObject(instance));
    return cls;
}

}  // namespace engine
