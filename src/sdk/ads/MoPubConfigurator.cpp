/*
 * Turns host parameters into the start-up configuration of the ad-unit network. A fixed table
 * pairs each adapter class with the settings it needs, and GetConfiguration looks them up through
 * SdkHost and adds the networks whose settings are complete. Parameters are read again on each
 * call, so a changed value shows up in the next configuration built.
 */
#include "sdk/ads/MoPubConfigurator.h"

#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "sdk/tracking/SdkHost.h"

namespace sdk {
namespace {

struct NetworkRow {
    const char* name;
    const char* adapterClass;
    std::vector<std::pair<const char*, const char*>> settings;  // network key ← facade parameter
};

// The fixed order in which mediated networks are offered to the SDK.
const std::vector<NetworkRow>& Rows() {
    // Built on the first call and shared afterwards. Supporting another network takes one more
    // row; the loop in GetConfiguration needs no change.
    static const std::vector<NetworkRow> rows = {
        {"Fyber", "FyberAdapterConfiguration", {{"KEY_FYBER_APP_ID", "Fyber_AppId"}}},
        {"AdColony",
         "AdColonyAdapterConfiguration",
         {{"appId", "AdColony_appId"}, {"allZoneIds", "adColony_allZoneIds"}}},
        {"AppLovin", "AppLovinAdapterConfiguration", {{"sdk_key", "AppLovin_id"}}},
        {"Chartboost",
         "ChartboostAdapterConfiguration",
         {{"appId", "ChartBoost_id"}, {"appSignature", "ChartBoost_signature"}}},
        {"Pangle", "PangleAdapterConfiguration", {{"app_id", "Pangle_id"}}},
        {"Tapjoy", "TapjoyAdapterConfiguration", {{"sdkKey", "Tapjoy_sdk_key"}}},
        {"Vungle", "VungleAdapterConfiguration", {{"appId", "Vungle_id"}}},
        {"IronSource", "IronSourceAdapterConfiguration", {{"applicationKey", "IronSource_moPub_id"}}},
    };
    return rows;
}

}  // namespace

engine::AdLogLevel MoPubConfigurator::LogLevel() {
    std::string level = SdkHost::Get().GetParameter("MP_LOG_LEVEL");
    if (level == "Info") return engine::AdLogLevel::Info;
    if (level == "Debug") return engine::AdLogLevel::Debug;
    return engine::AdLogLevel::None;
}

engine::AdUnitSdkConfiguration MoPubConfigurator::GetConfiguration(const std::string& moPubId) {
    ISdkHost& host = SdkHost::Get();
    engine::AdUnitSdkConfiguration configuration;
    configuration.adUnitId = moPubId;
    configuration.logLevel = LogLevel();
    for (const NetworkRow& row : Rows()) {
        // Logged before the parameter is looked up, so this line does not show that AppLovin was
        // added; the later line with the adapter class does.
        if (std::string(row.name) == "AppLovin")
            engine::Log::Info("MoPubConfiguration :: AddAppLovinIfPossible");
        // Created anew for each row, so settings gathered for an incomplete network are thrown
        // away with it. With "AdColony_appId" set but "adColony_allZoneIds" empty, AdColony is
        // left out entirely.
        engine::MediatedNetworkConfig network;
        network.adapterClass = row.adapterClass;
        bool complete = true;
        for (const auto& [key, parameter] : row.settings) {
            std::string value = host.GetParameter(parameter);
            if (value.empty()) {
                complete = false;
                break;
            }
            network.settings[key] = value;
        }
        if (!complete) continue;
        engine::Log::Info(std::string("MoPubConfiguration :: AddProividerIfPossible :: ") + row.adapterClass);
        // Moved because the local is not used again in this pass.
        configuration.mediatedNetworks.push_back(std::move(network));
    }
    return configuration;
}

}  // namespace sdk
