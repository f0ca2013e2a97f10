#pragma once
// The simulated ad-mediation networks of the desktop and headless builds, as SDK code reaches
// them.
//
// Hosts and tests call AdNet::Install(settings) after Platform::Install (which empties the
// main-thread queue the networks answer through and makes a fresh Android bridge) and again
// after every Engine::Reset().
// Installing makes fresh networks and a fresh screen; answers still queued for the old ones are
// dropped. Before Install the accessors install the defaults. Main thread only.
#include "engine/adnet/AdNetSettings.h"
#include "engine/adnet/AdScreen.h"
#include "engine/adnet/SimulatedAdUnitNetwork.h"
#include "engine/adnet/SimulatedAppKeyNetwork.h"
#include "engine/adnet/SimulatedSocialAdSettings.h"

namespace engine {

class AdNet {
public:
    static void Install(AdNetSettings settings = {});
    static bool IsInstalled();
    static const AdNetSettings& settings();

    static SimulatedAdUnitNetwork& adUnitNetwork();
    static SimulatedAppKeyNetwork& appKeyNetwork();
    // What is on the screen, for a host to draw and close.
    static AdScreen& screen();
    // The social network's ad settings class, registered in Platform::simulatedBridge().
    static SimulatedSocialAdSettings& socialAdSettings();
};

}  // namespace engine
