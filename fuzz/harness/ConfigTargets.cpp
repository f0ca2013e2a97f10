// Configuration from outside the program: the local property list shipped with the build and
// the remote configuration fetched from a file or URL.
#include <map>

#include <nlohmann/json.hpp>

#include "FuzzHarness.h"
#include "engine/core/GameObject.h"
#include "engine/native/SecretMask.h"
#include "engine/native/SimulatedRemoteConfig.h"
#include "sdk/tracking/FirebaseRemoteConfig.h"
#include "services/game/RemoteData.h"
#include "services/sdk/LocalConfiguration.h"

namespace fuzz {
namespace {

// The facade registers every credential of the local configuration with the mask; nothing
// written outside the process may then contain one.
bool CheckPropertyList(std::string_view input, std::string& problem) {
    std::string error;
    std::optional<sdk::LocalConfiguration::Values> values = sdk::LocalConfiguration::Parse(input, error);
    if (!values) {
        if (error.empty()) {
            problem = "the property list was refused without a message";
            return false;
        }
        return true;
    }
    engine::SecretMask::Clear();
    std::vector<std::string> secrets;
    for (const auto& [key, value] : *values)
        if (engine::SecretMask::IsSecretKey(key)) {
            engine::SecretMask::Add(value);
            // A secret made of the mask's own stars can reappear from neighbouring masks.
            if (value.size() >= engine::SecretMask::kMinimumLength && value.find('*') == std::string::npos)
                secrets.push_back(value);
        }
    for (const std::string& secret : secrets) {
        std::string text = "event " + secret + "|" + secret + secret + " end";
        std::string masked = engine::SecretMask::Mask(text);
        for (const std::string& s : secrets)
            if (masked.find(s) != std::string::npos) {
                problem = "the secret '" + s + "' survives masking in '" + masked + "'";
                engine::SecretMask::Clear();
                return false;
            }
    }
    engine::SecretMask::Clear();
    return true;
}

// The simulated plugin reads the fetched text for its list answer; the component reads the
// same text in its JSON receiver. The game must see the same values either way.
bool CheckRemoteConfig(std::string_view input, std::string& problem) {
    RegisterTypesOnce();
    ResetEngine();
    const std::string text(input);
    engine::SimulatedRemoteConfig::Values listed;
    std::string error;
    const bool parsed = engine::SimulatedRemoteConfig::ParseValues(text, listed, error);

    engine::GameObject* object = engine::GameObject::Create("FirebaseRemoteConfig");
    auto* config = object->AddComponent<sdk::FirebaseRemoteConfig>();
    int succeeded = 0, failed = 0;
    auto ok = sdk::FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe([&] { ++succeeded; });
    auto ko = sdk::FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Subscribe([&] { ++failed; });
    config->ConfigJsonReceiver(text);
    ok.Disconnect();
    ko.Disconnect();

    bool good = true;
    if (succeeded + failed != 1) {
        problem = "a fetch answer ended with " + std::to_string(succeeded) + " successes and " +
                  std::to_string(failed) + " failures";
        good = false;
    } else if (!text.empty() && parsed != (succeeded == 1)) {
        problem = std::string("the plugin ") + (parsed ? "accepts" : "refuses") + " the configuration but the receiver " +
                  (succeeded == 1 ? "accepts" : "refuses") + " it";
        good = false;
    } else if (parsed && !text.empty()) {
        std::map<std::string, std::string, std::less<>> expected;
        for (auto& [key, value] : listed) expected.insert_or_assign(key, value);
        if (expected != config->remoteConfigs()) {
            problem = "the receiver's values differ from the plugin's list";
            good = false;
        }
    }
    // Every typed setting reads whatever arrived without failing.
    for (const auto& [key, value] : config->remoteConfigs()) {
        (void)game::RemoteData::ParseBool(value);
        (void)game::RemoteData::ParseInt(value);
    }
    (void)game::RemoteData::REVIEW_MODE();
    (void)game::RemoteData::INTERSTITIALS_ACTIVE();
    (void)game::RemoteData::INTERSTITIAL_AD_TIME_INTERVAL();
    (void)game::RemoteData::INTERSTITIAL_AD_INTERVAL_DEPENDENCY();
    (void)game::RemoteData::FREE_LEVEL_FREQUENCY();
    (void)game::RemoteData::VIP_COSTUMER_ACTIVE();
    return good;
}

}  // namespace

Target PropertyListTarget() { return {"plist", CheckPropertyList}; }
Target RemoteConfigTarget() { return {"remote_config", CheckRemoteConfig}; }

}  // namespace fuzz
