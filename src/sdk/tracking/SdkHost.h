#pragma once
// What the tracking and ads providers need from the layer above them: the analytics bridge,
// the facade's configuration and the messaging service. The facade installs itself as the
// host when it starts; until then (and in tests that install none) a host answers with empty
// values and drops what it is given, so a provider never meets a missing host.
// Main thread only.
#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "sdk/tracking/AnalyticsParameters.h"

namespace sdk {

class ISdkHost {
public:
    virtual ~ISdkHost() = default;

    // The analytics bridge.
    virtual bool IsHmsOnly() { return false; }
    virtual std::string GetAppInstanceId() { return {}; }
    virtual void SetProperty(const std::string& /*name*/, const std::string& /*value*/) {}
    virtual void LogEvent(const std::string& /*name*/, const AnalyticsParameters& /*parameters*/) {}
    virtual void LogEventOnce(const std::string& /*name*/) {}

    // The facade's configuration: the local value, and the remote value before the local one.
    virtual std::string GetLocalParameter(const std::string& /*key*/) { return {}; }
    virtual std::string GetParameter(const std::string& /*key*/) { return {}; }

    // The messaging service: the push token (empty until one arrives) and each new token.
    virtual std::string PushToken() { return {}; }
    virtual engine::Connection SubscribeTokenReceived(std::function<void(const std::string&)> /*listener*/) {
        return {};
    }
};

class SdkHost {
public:
    // nullptr goes back to the empty host. The host is not owned.
    static void Set(ISdkHost* host);
    static ISdkHost& Get();
};

}  // namespace sdk
