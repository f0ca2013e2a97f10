#pragma once
// The native analytics class. Each call it receives becomes one JSON line in the events file:
//
//   {"time":1.25,"method":"logEvent","event":"ad","parameters":{"ad_type":{"type":"String","value":"rewarded"}}}
//   {"time":1.25,"method":"setUserProperty","name":"ad_network","value":"organic"}
//   {"time":0.02,"method":"setConsent","consent":true}
//   {"time":0.00,"method":"getAppInstanceId"}
//
// "time" is the real clock [seconds]; parameter types are spelled as on the native side. Every
// text passes through SecretMask. getAppInstanceId answers later by the message
// AppInstanceIdReceived to the object "FirebaseManager".
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/native/LineFile.h"
#include "engine/platform/NativeValue.h"

namespace engine {

class NativeClass;

class SimulatedNativeAnalytics {
public:
    SimulatedNativeAnalytics(std::string eventsFile, bool append, std::string appInstanceId, double idLatency);
    std::shared_ptr<NativeClass> MakeClass(const std::shared_ptr<SimulatedNativeAnalytics>& self);

    std::size_t callCount() const { return calls_; }
    const std::string& appInstanceId() const { return appInstanceId_; }

    // The JSON form of one bundle: {"key": {"type": ..., "value": ...}, ...} in bundle order.
    static std::string DescribeBundle(const NativeBundle& bundle);

private:
    void Record(const std::string& line);

    LineFile file_;
    std::string appInstanceId_;
    double idLatency_;
    std::size_t calls_ = 0;
};

}  // namespace engine
