#pragma once
// The install-attribution SDK's native side.
//
// initSDK(devKey, appId, receiverObject), setCustomerUserId(id), startSDK(),
// updateServerUninstallToken(token), setAdditionalData(bundle), startAdRevenue(mediation),
// attributeAndOpenStore(appId, campaign, bundle) and getAppsFlyerId() -> String. After start it
// answers the configured conversion payload by the message onConversionDataSuccess(json) to
// the receiver object, or onConversionDataFail(reason), or nothing at all. The developer key
// is checked for presence and never kept.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/native/NativePlugins.h"

namespace engine {

class NativeClass;

class SimulatedAttribution {
public:
    struct Options {
        AttributionAnswer answer;
        double delay = 1.0;  // [seconds, real clock]
        std::string deviceId;
    };
    explicit SimulatedAttribution(Options options) : options_(std::move(options)) {}
    std::shared_ptr<NativeClass> MakeClass(const std::shared_ptr<SimulatedAttribution>& self);

    void SetAnswer(AttributionAnswer answer, double delay) {
        options_.answer = std::move(answer);
        options_.delay = delay;
    }
    // Sends the configured answer again now (a late callback, as the real SDK can make).
    void AnswerAgain();

    // The payload the configured answer sends; empty for None and Fail.
    static std::string Payload(const AttributionAnswer& answer);

    bool initialised() const { return initialised_; }
    bool hadDevKey() const { return hadDevKey_; }
    int starts() const { return starts_; }
    const std::string& appId() const { return appId_; }
    const std::string& receiver() const { return receiver_; }
    const std::string& customerUserId() const { return customerUserId_; }
    const std::vector<std::string>& uninstallTokens() const { return uninstallTokens_; }
    const std::vector<std::pair<std::string, std::string>>& additionalData() const { return additionalData_; }
    const std::vector<std::string>& adRevenueModules() const { return adRevenueModules_; }
    const std::vector<std::string>& storeClicks() const { return storeClicks_; }

private:
    void Start();
    void Send(double delay) const;

    Options options_;
    bool initialised_ = false;
    bool hadDevKey_ = false;
    int starts_ = 0;
    std::string appId_;
    std::string receiver_;
    std::string customerUserId_;
    std::vector<std::string> uninstallTokens_;
    std::vector<std::pair<std::string, std::string>> additionalData_;
    std::vector<std::string> adRevenueModules_;
    std::vector<std::string> storeClicks_;
};

}  // namespace engine
