/*
 * Prepares the process for a game: clears what an earlier one left, finds the content, registers
 * the component classes, opens the preferences and hooks the per-frame work into the engine. The
 * steps build on each other. The reset comes before the installation, which adds systems to the
 * engine, and the content root must be set before the installation looks up the framework
 * configuration. Steps that can fail fill in a one-line error for the host to print.
 */
#include "HostSetup.h"

#include "customers/CustomerTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Content.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UiTypes.h"
#include "establishment/EstablishmentTypes.h"
#include "establishment/GrowthTypes.h"
#include "game/GameTypes.h"
#include "logging/ConfigStore.h"
#include "money/MoneyTypes.h"
#include "money/SpawnerTypes.h"
#include "player/CameraController.h"
#include "player/TouchTracker.h"
#include "sdk/ads/AdsTypes.h"
#include "services/game/RemoteData.h"
#include "services/sdk/SimulatedSdk.h"

namespace host {

// The generator is seeded after the resets, so numbers drawn during them cannot shift the
// sequence: the same seed gives the same start.
void ResetGame(std::uint64_t seed) {
    engine::Engine::Get().Reset();
    sdk::ResetSdkClassState();
    game::RemoteData::ResetClassState();
    engine::Random::Seed(seed);
    engine::Application::gravity = engine::Application::kDefaultGravity;
}

// Has to run before the first scene is loaded, since a scene names its components by class. A new
// module of components needs its registration added to this list.
void RegisterAllTypes() {
    engine::TypeRegistry::RegisterAll<engine::Transform, CameraController>();
    engine::RegisterPhysicsTypes();
    engine::RegisterNavTypes();
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    engine::RegisterAnimTypes();
    sdk::RegisterSdkTypes();
    sdk::RegisterAdsTypes();
    game::RegisterGameTypes();
    game::RegisterCustomerTypes();
    game::RegisterGrowthTypes();
    game::RegisterSpawnerTypes();
    game::RegisterMoneyTypes();
    game::RegisterEstablishmentTypes();
    DovrikTouchManager::RegisterTouchTypes();
}

// A folder given by the user is used or refused; a bad one does not fall back to the content near
// the program. Only its existence is tested here, not what it holds.
bool SetUpContent(const std::string& contentDir, std::string& error) {
    namespace fs = std::filesystem;
    if (!contentDir.empty()) {
        if (!fs::is_directory(contentDir)) {
            error = "the content folder " + contentDir + " does not exist";
            return false;
        }
        engine::Content::SetRoot(contentDir);
        return true;
    }
    // The link names the running executable itself, so the search does not depend on the working
    // directory or on how the program was called.
    if (auto found = engine::Content::Locate(fs::read_symlink("/proc/self/exe"))) {
        engine::Content::SetRoot(*found);
        return true;
    }
    error = "cannot find the game's content folder (pass --content DIR)";
    return false;
}

// PlayerPrefs gets a plain pointer while the caller gets the ownership, so the returned store must
// be kept for as long as the game uses its preferences. On failure the result is null and the
// store set before stays in place.
std::unique_ptr<engine::SqlitePreferenceStore> OpenPreferences(const std::string& path, std::string& error) {
    auto store = std::make_unique<engine::SqlitePreferenceStore>();
    std::string file = path.empty() ? engine::DefaultPreferencePath() : path;
    if (!store->Open(file)) {
        error = "cannot open the preference store " + file;
        return nullptr;
    }
    engine::PlayerPrefs::SetStore(store.get());
    return store;
}

void InstallEngine(const engine::PlatformSettings& platform) {
    // First of the frame, so every line logged in a frame carries that frame's time.
    engine::Log::SetGameClock(engine::Time::time(), engine::Time::frameCount());
    engine::Engine::Get().AddSystem(engine::Phase::FrameStart, "log clock", [] {
        engine::Log::SetGameClock(engine::Time::time(), engine::Time::frameCount());
    });
    engine::InstallPlatform(platform);
    // The publisher framework's configuration, watched for edits about once a second.
    std::string error;
    // If the path cannot be resolved, the game goes on without this configuration: no watcher is
    // added and the error text is dropped.
    if (auto file = engine::Content::Resolve("config/framework.json", error)) {
        Talvik::ConfigStore& store = Talvik::ConfigStore::Main();
        // The store is a process-wide object and may still be open from an earlier installation,
        // in which case it is used as it is.
        if (!store.IsOpen()) store.Open(*file);
        // The time of the next check lives on the heap because the lambda cannot change its own
        // captured copies; copies of the lambda share it too. A check at 12.3 s sets it to 13.3,
        // and the frames before that return at once. Unscaled time keeps this pace when the game's
        // time is slowed or stopped.
        auto nextCheck = std::make_shared<double>(0.0);
        engine::Engine::Get().AddSystem(engine::Phase::FrameStart, "framework configuration", [nextCheck] {
            if (engine::Time::unscaledTime() < *nextCheck) return;
            *nextCheck = engine::Time::unscaledTime() + 1.0;
            Talvik::ConfigStore::Main().CheckForUpdates();
        });
    }
    engine::SceneLoader::Install();
    // Run at the end of the frame, so what the frame changed in the preferences is handled
    // together.
    engine::Engine::Get().AddSystem(engine::Phase::FrameEnd, "preferences",
                                    [] { engine::PlayerPrefs::EndFrame(); });
}

}  // namespace host
