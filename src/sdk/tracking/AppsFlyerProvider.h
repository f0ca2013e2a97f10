#pragma once
// The install-attribution provider: starts the attribution SDK, learns how the install was
// acquired, records it (user properties "ad_network" and "campaign", the preference
// "GKSDK_ad_source") and tells the facade when the answer is in. Without an answer within
// kConversionTimeout of real time it releases the facade anyway, with "ad_network" "unknown".
//
// The SDK answers by messages to this component's object (the receivers below).
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace sdk {

class AppsFlyerProvider : public engine::Component {
    MANSION_COMPONENT(AppsFlyerProvider, engine::Component)
public:
    static constexpr float kConversionTimeout = 10.0f;  // [seconds, real clock]
    static constexpr const char* kAdSourceKey = "GKSDK_ad_source";

    static void Describe(engine::ComponentType& t);
    void Fields(engine::FieldVisitor& v) override;

    bool hasGdprConsent = false;
    static inline engine::Event<> PurchaseValidateSuccess;
    static inline engine::Event<> PurchaseValidateFail;
    // Raised each time an answer (or the timeout) has been handled.
    engine::Event<> ReceivedConversionData;
    bool HasConversionData() const { return hasConversionData_; }

    // The developer key is a credential: it goes to the SDK and nowhere else.
    void Initialize(const std::string& appId, const std::string& devKey);
    void SetConsent(bool hasConsent) { hasGdprConsent = hasConsent; }
    void ChangeConsent(bool changeConsent) { hasGdprConsent = changeConsent; }
    void AttributeAndOpenStore(const std::string& appId, const std::string& campaign,
                               const std::vector<std::pair<std::string, std::string>>& parameters);
    virtual void OnReceivedConversionData();

    // Receivers the attribution SDK invokes.
    void onConversionDataSuccess(const std::string& payload);
    void onConversionDataFail(const std::string& error);
    void onAppOpenAttribution(const std::string& payload);
    void onAppOpenAttributionFailure(const std::string& error);
    void onInviteLinkGenerated(const std::string& link);
    void onInviteLinkGeneratedFailure(const std::string& error);
    void onOpenStoreLinkGenerated(const std::string& link);
    void didFinishValidateReceipt(const std::string& result);
    void didFinishValidateReceiptWithError(const std::string& error);

    // Further operations of the attribution SDK, for the facade and the impression tracker.
    static std::string GetAppsFlyerId();
    static void SetAdditionalData(const std::vector<std::pair<std::string, std::string>>& data);
    static void StartAdRevenue(const std::string& mediation);

    static void ResetClassState();

private:
    engine::Routine ConversionTimeout();
    void ConversionFailed();
    void Answered();

    bool hasConversionData_ = false;
    int answers_ = 0;  // shown in scene dumps
    engine::ScopedConnection tokenConnection_;
};

}  // namespace sdk
