#pragma once
// The native device-services class: its static field "instance" holds an object answering
// IsHmsOnly() (boolean), GetStorefront() (int: 0 the main store, 1 the alternative store),
// GetRegion() (String, an ISO country code) and IsAppInstalled(String package) (boolean).
#include <memory>
#include <string>
#include <vector>

namespace engine {

class NativeClass;

class SimulatedDeviceServices {
public:
    struct Options {
        bool hmsOnly = false;
        int storefront = 0;
        std::string region = "US";
        std::vector<std::string> installedApps;
    };
    explicit SimulatedDeviceServices(Options options) : options_(std::move(options)) {}
    std::shared_ptr<NativeClass> MakeClass(const std::shared_ptr<SimulatedDeviceServices>& self);

    void SetHmsOnly(bool value) { options_.hmsOnly = value; }
    void SetStorefront(int value) { options_.storefront = value; }
    int hmsQueries() const { return hmsQueries_; }

private:
    Options options_;
    int hmsQueries_ = 0;
};

}  // namespace engine
