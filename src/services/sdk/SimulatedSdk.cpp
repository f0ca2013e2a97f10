/*
 * Sets up and tears down the SDK layer around simulated platform plugins. CheckSimSdkSettings
 * validates settings and names the problem, while ConfigureSimulatedSdk can run on unchecked ones:
 * it clamps delays, logs unreadable values and carries on. It installs the native plugins first,
 * then builds the consent, crash and messaging services, registers them and initializes
 * Talvik::Core. EnsureSdkObjects creates the wrapper whose Awake starts GKSDK. ResetSdkClassState
 * clears the class-wide state, which outlives individual objects.
 */
#include "services/sdk/SimulatedSdk.h"

#include <memory>

#include "engine/core/ComponentType.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/native/SecretMask.h"
#include "sdk/tracking/AppsFlyerProvider.h"
#include "sdk/tracking/FirebaseRemoteConfig.h"
#include "sdk/tracking/TrackingTypes.h"
#include "services/sdk/AndroidUtils.h"
#include "services/sdk/BannerMechanism.h"
#include "services/sdk/CompanionMechanisms.h"
#include "services/sdk/ConsentService.h"
#include "services/sdk/PrivacyChoices.h"
#include "services/sdk/Core.h"
#include "services/sdk/CrashReportingService.h"
#include "services/sdk/FirebaseManager.h"
#include "services/sdk/GKSDK.h"
#include "services/sdk/InterstitialMechanism.h"
#include "services/sdk/MessagingService.h"
#include "services/sdk/RewardedMechanism.h"
#include "services/sdk/SDKWrapper.h"
#include "services/sdk/SocialSdk.h"

namespace sdk {
namespace {

using Talvik::Privacy::ConsentStatus;

engine::NativePlugins& Plugins() {
    static engine::NativePlugins plugins;
    return plugins;
}

}  // namespace

bool CheckSimSdkSettings(const SimSdkSettings& s, std::string& error) {
    engine::AttributionAnswer answer;
    if (!engine::AttributionAnswer::Parse(s.attribution, answer, error)) return false;
    ConsentStatus consent;
    // Empty consent is valid and means the stored answer is left as it is.
    if (!s.consent.empty() && !Talvik::Privacy::ParseConsentStatus(s.consent, consent)) {
        error = "consent '" + s.consent + "': expected granted, denied or undecided";
        return false;
    }
    // The test below is written as !(value >= 0) so that NaN, which compares false, is refused
    // along with negatives.
    for (auto [name, value] : {std::pair{"remote-config latency", s.remoteConfigLatency},
                               std::pair{"attribution delay", s.attributionDelay},
                               std::pair{"push token delay", s.pushTokenDelay}})
        if (!(value >= 0)) {
            error = std::string(name) + " must be 0 or more seconds";
            return false;
        }
    return true;
}

void ConfigureSimulatedSdk(const SimSdkSettings& s) {
    engine::NativePluginSettings native;
    native.userDataFolder = s.userDataFolder;
    native.idSeed = s.idSeed;
    native.eventsFile = s.eventsFile;
    native.appendEvents = s.appendEvents;
    native.remoteConfigSource = s.remoteConfig;
    native.remoteConfigAsJson = s.remoteConfigAsJson;
    // A negative latency becomes 0, and so does NaN, since max returns its first argument when the
    // comparison is false.
    native.remoteConfigLatency = std::max(0.0, s.remoteConfigLatency);
    native.failRemoteFetch = s.failRemoteConfig;
    native.crashReportFile = s.crashReportFile;
    native.hmsOnly = s.hmsOnly;
    native.attributionDelay = std::max(0.0, s.attributionDelay);
    std::string error;
    if (!engine::AttributionAnswer::Parse(s.attribution, native.attribution, error)) {
        engine::Log::Error("ConfigureSimulatedSdk: " + error + "; answering organic");
        // Whatever Parse left behind is discarded, so a failed parse gives the default answer.
        native.attribution = {};
    }
    Plugins() = engine::InstallNativePlugins(native);

    auto consent = std::make_shared<Talvik::Privacy::ConsentService>();
    if (!s.consent.empty()) {
        ConsentStatus status = ConsentStatus::Undecided;
        if (Talvik::Privacy::ParseConsentStatus(s.consent, status))
            consent->SetAll(status);
        else
            engine::Log::Error("ConfigureSimulatedSdk: consent '" + s.consent +
                               "' is not granted, denied or undecided; the stored answer stays");
    }
    auto messaging = std::make_shared<Talvik::Native::FirebaseMessagingService>();
    // Without a token nothing is scheduled, which plays a device that never receives one.
    if (!s.pushToken.empty()) messaging->DeliverTokenLater(s.pushToken, std::max(0.0, s.pushTokenDelay));

    // One object is registered under both its interface and its concrete type, so callers of
    // either reach the same state; messaging below does the same.
    Talvik::Core::RegisterService<Talvik::Privacy::IConsentService>(consent);
    Talvik::Core::RegisterService<Talvik::Privacy::ConsentService>(consent);
    Talvik::Core::RegisterService<Talvik::Native::IFirebaseCrashlyticsService>(
        std::make_shared<Talvik::Native::FirebaseCrashlyticsService>());
    Talvik::Core::RegisterService<Talvik::Native::IFirebaseMessagingService>(messaging);
    Talvik::Core::RegisterService<Talvik::Native::FirebaseMessagingService>(messaging);
    // Runs last, when the services above are already registered.
    Talvik::Core::Initialize();
}

const engine::NativePlugins& SimulatedPlugins() {
    return Plugins();
}

void EnsureSdkObjects() {
    // The call can be repeated: it adds nothing while a wrapper holds Instance.
    if (SDKWrapper::Instance) return;
    engine::GameObject::Create("SDKWrapper")->AddComponent<SDKWrapper>();
}

void RegisterSdkTypes() {
    RegisterTrackingTypes();
    engine::TypeRegistry::RegisterAll<GKSDK, SDKWrapper, FirebaseManager, InterstitialMechanism, RewardedMechanism,
                                      BannerMechanism, WhitelistMechanism, DeviceRegionMechanism, PrivacyChoices>();
}

void ResetSdkClassState() {
    GKSDK::ResetClassState();
    SDKWrapper::ResetClassState();
    FirebaseRemoteConfig::ResetClassState();
    AppsFlyerProvider::ResetClassState();
    AndroidUtils::ResetClassState();
    SocialSdk::ResetClassState();
    FirebaseManager::AppInstanceId.reset();
    BannerMechanism::instance = nullptr;
    // Core is deinitialized while its services are still registered and its listeners still
    // connected; both are removed only afterwards.
    Talvik::Core::Deinitialize();
    Talvik::Core::ClearServices();
    Talvik::Core::InitializationSucceeded.Clear();
    Talvik::Core::Deinitializing.Clear();
    engine::SecretMask::Clear();
    // The plugins are released last, after the state that may still use them has been reset.
    Plugins() = {};
}

}  // namespace sdk
