/*
 * Carries install attribution between the native SDK and the game through static calls on the
 * bridge. Initialize starts the SDK under this object's name and arms a timeout; the SDK then
 * answers through the receivers registered in Describe. A conversion success, a conversion failure
 * and an expired timeout all end in Answered, which marks the data as present and raises the
 * event. The remaining receivers log their text, and the two receipt ones also raise static
 * events.
 */
#include "sdk/tracking/AppsFlyerProvider.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/native/NativeClassNames.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "sdk/tracking/SdkHost.h"

namespace sdk {
namespace {

using engine::native::kAttributionClass;

engine::IAndroidBridge& Bridge() {
    return engine::Platform::bridge();
}

// A member's text, or "" when it is absent, null or empty (all three mean "not given").
std::string Text(const nlohmann::json& map, const char* key) {
    // A string is returned without its JSON quotes, any other kind as JSON text: "abc" gives abc,
    // 42 gives 42, null gives "".
    auto it = map.find(key);
    if (it == map.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

// The quoted names are what incoming messages are matched against, so a C++ method can be renamed
// freely but its string must stay as the SDK sends it.
void AppsFlyerProvider::Describe(engine::ComponentType& t) {
    t.Method("onConversionDataSuccess", &AppsFlyerProvider::onConversionDataSuccess);
    t.Method("onConversionDataFail", &AppsFlyerProvider::onConversionDataFail);
    t.Method("onAppOpenAttribution", &AppsFlyerProvider::onAppOpenAttribution);
    t.Method("onAppOpenAttributionFailure", &AppsFlyerProvider::onAppOpenAttributionFailure);
    t.Method("onInviteLinkGenerated", &AppsFlyerProvider::onInviteLinkGenerated);
    t.Method("onInviteLinkGeneratedFailure", &AppsFlyerProvider::onInviteLinkGeneratedFailure);
    t.Method("onOpenStoreLinkGenerated", &AppsFlyerProvider::onOpenStoreLinkGenerated);
    t.Method("didFinishValidateReceipt", &AppsFlyerProvider::didFinishValidateReceipt);
    t.Method("didFinishValidateReceiptWithError", &AppsFlyerProvider::didFinishValidateReceiptWithError);
}

void AppsFlyerProvider::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::State(v, "hasGdprConsent", hasGdprConsent);
    engine::State(v, "hasConversionData", hasConversionData_);
    engine::State(v, "answers", answers_);
}

void AppsFlyerProvider::Initialize(const std::string& appId, const std::string& devKey) {
    engine::Log::Info("START APPS FLYER INITIALIZE ");
    // The object's name goes along as the address for the SDK's answers, so renaming the object
    // after this call would leave them without a receiver.
    Bridge().CallStatic(kAttributionClass, "initSDK", {devKey, appId, gameObject().name()});
    std::string instanceId = SdkHost::Get().GetAppInstanceId();
    // The user id is set between initSDK and startSDK, so it is already in place when the SDK
    // starts; an empty id is not sent.
    if (!instanceId.empty()) Bridge().CallStatic(kAttributionClass, "setCustomerUserId", {instanceId});
    Bridge().CallStatic(kAttributionClass, "startSDK");
    // Armed even though the SDK may answer sooner; the coroutine checks the flag when it wakes.
    StartCoroutine(ConversionTimeout());

    ISdkHost& host = SdkHost::Get();
    std::string token = host.PushToken();
    if (!token.empty()) {
        // A token that is already known is passed on at once; otherwise the subscription forwards
        // it when it arrives. The handler captures nothing from this object.
        Bridge().CallStatic(kAttributionClass, "updateServerUninstallToken", {token});
    } else {
        tokenConnection_ = host.SubscribeTokenReceived([](const std::string& received) {
            Bridge().CallStatic(kAttributionClass, "updateServerUninstallToken", {received});
        });
    }
    engine::Log::Info("END APPS FLYER INITIALIZE ");
}

engine::Routine AppsFlyerProvider::ConversionTimeout() {
    co_await engine::WaitRealtime{kConversionTimeout};
    // Any earlier answer, success or failure, has set the flag, so the timeout then does nothing.
    // An answer that comes after the timeout is still handled in full and raises the event a
    // second time.
    if (!hasConversionData_) ConversionFailed();
}

void AppsFlyerProvider::OnReceivedConversionData() {
    ReceivedConversionData.Invoke();
}

void AppsFlyerProvider::onConversionDataSuccess(const std::string& payload) {
    // Parsing with exceptions off turns malformed text into a discarded value. Such a payload, or
    // one that is not an object, records nothing but still reaches Answered, so that listeners are
    // not left waiting.
    nlohmann::json map = nlohmann::json::parse(payload, nullptr, false);
    if (!map.is_discarded() && map.is_object()) {
        ISdkHost& host = SdkHost::Get();
        // Without "af_status" neither the property nor the stored source is touched; the campaign
        // below is handled independently of it.
        if (map.contains("af_status")) {
            std::string source = Text(map, "media_source");
            // Both conditions are needed: "Non-organic" with media_source "x" records "x", while
            // "Non-organic" with no source is recorded as "organic", like any other status.
            if (Text(map, "af_status") == "Non-organic" && !source.empty()) {
                host.SetProperty("ad_network", source);
                engine::PlayerPrefs::SetString(kAdSourceKey, source);
            } else {
                host.SetProperty("ad_network", "organic");
                engine::PlayerPrefs::SetString(kAdSourceKey, "organic");
            }
        }
        std::string campaign = Text(map, "campaign");
        if (!campaign.empty()) host.SetProperty("campaign", campaign);
    }
    Answered();
}

void AppsFlyerProvider::onConversionDataFail(const std::string& /*error*/) {
    ConversionFailed();
}

void AppsFlyerProvider::ConversionFailed() {
    // Sets just the user property; the source kept in the preferences by an earlier answer stays
    // as it was.
    SdkHost::Get().SetProperty("ad_network", "unknown");
    Answered();
}

void AppsFlyerProvider::Answered() {
    // The flag and the counter change before the event is raised, so a listener that asks
    // HasConversionData gets true.
    hasConversionData_ = true;
    ++answers_;
    OnReceivedConversionData();
}

void AppsFlyerProvider::onAppOpenAttribution(const std::string& payload) {
    engine::Log::Info("onAppOpenAttribution: " + payload);
}

void AppsFlyerProvider::onAppOpenAttributionFailure(const std::string& error) {
    engine::Log::Info("onAppOpenAttributionFailure: " + error);
}

void AppsFlyerProvider::onInviteLinkGenerated(const std::string& link) {
    engine::Log::Info("onInviteLinkGenerated: " + link);
}

void AppsFlyerProvider::onInviteLinkGeneratedFailure(const std::string& error) {
    engine::Log::Info("onInviteLinkGeneratedFailure: " + error);
}

void AppsFlyerProvider::onOpenStoreLinkGenerated(const std::string& link) {
    engine::Log::Info("onOpenStoreLinkGenerated: " + link);
}

void AppsFlyerProvider::didFinishValidateReceipt(const std::string& result) {
    engine::Log::Info("didFinishValidateReceipt: " + result);
    // The event carries no data, so the result text is visible in the log alone. Being static, the
    // event reaches listeners that hold no provider.
    PurchaseValidateSuccess.Invoke();
}

void AppsFlyerProvider::didFinishValidateReceiptWithError(const std::string& error) {
    engine::Log::Info("didFinishValidateReceiptWithError: " + error);
    PurchaseValidateFail.Invoke();
}

void AppsFlyerProvider::AttributeAndOpenStore(const std::string& appId, const std::string& campaign,
                                              const std::vector<std::pair<std::string, std::string>>& parameters) {
    engine::NativeBundle bundle;
    for (const auto& [k, v] : parameters) bundle.PutString(k, v);
    Bridge().CallStatic(kAttributionClass, "attributeAndOpenStore", {appId, campaign, bundle});
}

std::string AppsFlyerProvider::GetAppsFlyerId() {
    return Bridge().CallStatic(kAttributionClass, "getAppsFlyerId").String();
}

void AppsFlyerProvider::SetAdditionalData(const std::vector<std::pair<std::string, std::string>>& data) {
    engine::NativeBundle bundle;
    for (const auto& [k, v] : data) bundle.PutString(k, v);
    Bridge().CallStatic(kAttributionClass, "setAdditionalData", {bundle});
}

void AppsFlyerProvider::StartAdRevenue(const std::string& mediation) {
    Bridge().CallStatic(kAttributionClass, "startAdRevenue", {mediation});
}

// Clears the two static events, which outlive any single provider; ReceivedConversionData belongs
// to the object and is left alone.
void AppsFlyerProvider::ResetClassState() {
    PurchaseValidateSuccess.Clear();
    PurchaseValidateFail.Clear();
}

}  // namespace sdk
