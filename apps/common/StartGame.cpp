#include "StartGame.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "HostSetup.h"
#include "engine/adnet/AdNet.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "game/Prices.h"
#include "sdk/tracking/AdImpressionTracker.h"
#include "sdk/tracking/FirebaseRemoteConfig.h"
#include "services/game/RemoteData.h"
#include "services/sdk/ConsentService.h"
#include "services/sdk/Core.h"
#include "services/sdk/GKSDK.h"
#include "ui/UIManager.h"

namespace host {

namespace {

// The facade starts the ads, and so the impression records, only once the player answered.
bool ConsentDecided() {
    const auto* consent = Talvik::Core::GetService<Talvik::Privacy::IConsentService>();
    return consent != nullptr && consent->IsDecided(Talvik::Privacy::ConsentType::Analytics);
}

// What an earlier launch kept of the configuration in `file` (a JSON object of settings), as
// its fetch would have kept it.
bool KeepEarlierAnswer(const std::string& file, std::string& error) {
    std::ifstream in(file);
    nlohmann::json answer = nlohmann::json::parse(in, nullptr, false);
    if (!answer.is_object()) {
        error = "--config-fetched: " + file + " is not a JSON object of remote settings";
        return false;
    }
    auto value = answer.find("PRICE_MULTIPLIER");
    if (value == answer.end()) return true;
    game::RemoteData::KeepPriceMultiplier(value->is_string() ? value->get<std::string>() : value->dump());
    return true;
}

}  // namespace

bool StartGame(GameOptions options, StartedGame& game, std::string& error) {
    if (!SetUpContent(options.contentDir, error)) return false;
    if (options.checkHost && !options.checkHost(error)) return false;
    if (!options.logFile.empty() && !engine::Log::SetFile(options.logFile)) {
        error = "--log: cannot write " + options.logFile;
        return false;
    }

    engine::PlatformSettings& platform = options.platform;
    if (platform.userDataFolder.empty()) platform.userDataFolder = engine::DefaultUserDataFolder();
    // The legal links are opened (or, headless, recorded) only for an allowed host.
    if (std::string legal = game::UIManager::LegalPagesHostName(); !legal.empty())
        platform.urlAllowedHosts.push_back(legal);
    if (options.prepareHost && !options.prepareHost(options, error)) return false;
    sdk::SimSdkSettings& sdkSettings = options.sdk;
    sdkSettings.userDataFolder = platform.userDataFolder;
    sdkSettings.idSeed = options.seed;
    if (!sdk::CheckSimSdkSettings(sdkSettings, error)) return false;

    const std::uint64_t randomSeed = options.randomSeed.value_or(options.seed);
    ResetGame(randomSeed);
    game.store = OpenPreferences(options.prefsPath, error);
    if (!game.store) return false;
    RegisterAllTypes();
    InstallEngine(platform);
    options.adnet.seed = randomSeed;
    engine::AdNet::Install(options.adnet);
    if (!options.adnet.mediation.empty())
        sdk::GKSDK::OverrideParameter("ads_mediation", options.adnet.mediation);
    if (!options.revenueUrl.empty() && !sdk::AdImpressionTracker::SetServerBaseUrl(options.revenueUrl)) {
        error = "--revenue-url: expects an http(s) URL, got '" + options.revenueUrl + "'";
        return false;
    }
    sdk::ConfigureSimulatedSdk(sdkSettings);
    // The prices of the whole sitting, before the first scene replays what was paid: the remote
    // configuration answers only a moment into the scene, so what it brings is kept for the
    // next start.
    if (!options.configFetchedBefore.empty() && !KeepEarlierAnswer(options.configFetchedBefore, error))
        return false;
    game::Prices::SetMultiplier(game::RemoteData::PriceMultiplierAtStart());
    sdk::FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe(
        [] { game::RemoteData::KeepPriceMultiplier(); });
    if (!options.revenueUrl.empty() && !ConsentDecided()) {
        error =
            "--revenue-url: no impression record is sent while the player's consent is undecided; "
            "give --consent granted or --consent denied";
        return false;
    }
    if (options.installHost && !options.installHost(error)) return false;

    engine::Engine& e = engine::Engine::Get();
    std::string why;
    if (!e.LoadSceneNow(options.scene, why)) {
        error = "cannot load the scene '" + options.scene + "': " + why;
        return false;
    }
    sdk::EnsureSdkObjects();
    return true;
}

}  // namespace host
