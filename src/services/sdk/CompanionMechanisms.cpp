/*
 * Two components that query the native device services in Awake and keep the answers as state, so
 * later reads make no native call.
 */
#include "services/sdk/CompanionMechanisms.h"

#include "engine/native/NativeClassNames.h"
#include "engine/platform/Platform.h"
#include "services/sdk/GKSDK.h"
#include "services/sdk/StringExtensions.h"

namespace sdk {
namespace {

engine::NativeObject DeviceServices() {
    return engine::Platform::bridge().GetStatic(engine::native::kDeviceServicesClass, "instance").Object();
}

}  // namespace

void WhitelistMechanism::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::State(v, "installed", installed_);
}

void WhitelistMechanism::Awake() {
    // Starting empty keeps a repeated wake from adding the same packages again.
    installed_.clear();
    auto packages = GKExtension::StringExtensions::SplitWithoutEmpty(GKSDK::GetLocalParameter("whitelist_packages"), ',');
    // With nothing configured, the device is not asked at all.
    if (packages.empty()) return;
    engine::NativeObject device = DeviceServices();
    // One native call per configured package; the installed ones keep the order of the configured
    // list.
    for (const std::string& p : packages)
        if (device.Call("IsAppInstalled", {p}).Bool()) installed_.push_back(p);
}

void DeviceRegionMechanism::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::State(v, "region", region_);
}

void DeviceRegionMechanism::Awake() {
    region_ = DeviceServices().Call("GetRegion").String();
}

}  // namespace sdk
