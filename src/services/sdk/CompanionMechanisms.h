#pragma once
// Two small device checks the facade keeps as child objects: whether companion apps of the
// publisher are installed (their package names come from the local configuration's
// "whitelist_packages", comma-separated), and the device's region.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace sdk {

class WhitelistMechanism : public engine::Component {
    MANSION_COMPONENT(WhitelistMechanism, engine::Component)
public:
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    // Installed companion packages, asked of the device on wake.
    const std::vector<std::string>& installedCompanions() const { return installed_; }
    bool HasCompanionApp() const { return !installed_.empty(); }

private:
    std::vector<std::string> installed_;
};

class DeviceRegionMechanism : public engine::Component {
    MANSION_COMPONENT(DeviceRegionMechanism, engine::Component)
public:
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    // The ISO country code the device reports; "" when it does not answer.
    const std::string& region() const { return region_; }

private:
    std::string region_;
};

}  // namespace sdk
