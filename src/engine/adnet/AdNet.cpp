/*
 * Keeps the one current set of simulated ad networks behind AdNet's static functions. Install
 * builds a complete set, in which both networks share one screen, and then swaps it in; the
 * accessors reach it through Get, which installs the defaults when there is none yet.
 */
#include "engine/adnet/AdNet.h"

#include <memory>

#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedAndroidBridge.h"

namespace engine {
namespace {

struct Networks {
    AdNetSettings settings;
    std::shared_ptr<AdScreen> screen;
    std::shared_ptr<SimulatedAdUnitNetwork> adUnit;
    std::shared_ptr<SimulatedAppKeyNetwork> appKey;
    std::shared_ptr<SimulatedSocialAdSettings> social;
};

std::unique_ptr<Networks>& Current() {
    static std::unique_ptr<Networks> networks;
    return networks;
}

// The reference is good only until the next Install, which destroys the Networks object, and with
// it the settings that settings() refers to.
Networks& Get() {
    if (!Current()) AdNet::Install();
    return *Current();
}

}  // namespace

void AdNet::Install(AdNetSettings settings) {
    auto n = std::make_unique<Networks>();
    n->settings = std::move(settings);
    n->screen = std::make_shared<AdScreen>();
    n->adUnit = std::make_shared<SimulatedAdUnitNetwork>(n->settings, n->screen);
    n->appKey = std::make_shared<SimulatedAppKeyNetwork>(n->settings, n->screen);
    n->social = std::make_shared<SimulatedSocialAdSettings>();
    Platform::simulatedBridge().Register(n->social->MakeClass(n->social));
    // Swapped in last, so Current never holds a half-built set.
    Current() = std::move(n);
}

// Looks at Current and not Get, so that asking does not itself install the defaults.
bool AdNet::IsInstalled() {
    return Current() != nullptr;
}

const AdNetSettings& AdNet::settings() {
    return Get().settings;
}

SimulatedAdUnitNetwork& AdNet::adUnitNetwork() {
    return *Get().adUnit;
}

SimulatedAppKeyNetwork& AdNet::appKeyNetwork() {
    return *Get().appKey;
}

AdScreen& AdNet::screen() {
    return *Get().screen;
}

SimulatedSocialAdSettings& AdNet::socialAdSettings() {
    return *Get().social;
}

}  // namespace engine
