#pragma once
// Builds the first mediation network's start-up configuration from the facade's parameters
// (remote value first, then the local configuration): the SDK's log level and the mediated
// networks whose every parameter is set. Stateless.
#include <string>

#include "engine/adnet/SimulatedAdUnitNetwork.h"

namespace sdk {

class MoPubConfigurator {
public:
    // "MP_LOG_LEVEL": exactly "Info" or "Debug" select a level; anything else turns logging off.
    static engine::AdLogLevel LogLevel();
    static engine::AdUnitSdkConfiguration GetConfiguration(const std::string& moPubId);
};

}  // namespace sdk
