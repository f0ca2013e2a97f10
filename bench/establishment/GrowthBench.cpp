// A fully built level's scene start: every tile unlocked and every object, performer and cash
// machine at its top level, from the scene load through the restore cascade along the chain of
// tiles to the first frame after the walkable area has been rebaked around all of it.
//
// The scene is the game's level scene with the three layouts in its level slots; the
// preference store is made once per layout by buying the layout out in code.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "HostSetup.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "establishment/GrowthTypes.h"
#include "establishment/LevelProgress.h"
#include "establishment/SpawnerTypes.h"
#include "establishment/TileController.h"
#include "establishment/TileUpgrade.h"
#include "establishment/Worker.h"
#include "game/GameManager.h"
#include "player/PlayerController.h"
#include "services/sdk/SimulatedSdk.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kMaxFrames = 60 * 10;

bool Setup() {
    static bool done = false;
    if (done) return true;
    engine::Log::SetStderrEnabled(false);
    std::string error;
    if (!host::SetUpContent(MANSION_BENCH_CONTENT_DIR, error)) return false;
    host::RegisterAllTypes();
    game::RegisterGrowthTypes();
    game::RegisterSpawnerTypes();
    done = true;
    return true;
}

void StartEngine(engine::MemoryPreferenceStore& store) {
    engine::Engine::Get().Reset();
    sdk::ResetSdkClassState();
    engine::PlayerPrefs::SetStore(&store);
    host::InstallEngine(engine::PlatformSettings{});
    sdk::ConfigureSimulatedSdk(sdk::SimSdkSettings{});
}

constexpr const char* kLayouts[] = {"levels/parlour", "levels/ballroom", "levels/penthouse"};

// The level scene with the three layouts in its slots "Level1" .. "Level3", or (alone) with
// only the layout `index`, the other slots left empty: what the hidden layouts cost at every
// scene start. Written to the temporary folder once.
std::string ScenePath(int index, bool alone) {
    static std::map<int, std::string> paths;
    const int key = alone ? index : -1;
    std::string& path = paths[key];
    if (!path.empty()) return path;
    std::ifstream in(std::string(MANSION_BENCH_CONTENT_DIR) + "/scenes/level.json");
    nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    if (scene.is_discarded() || !scene.contains("objects")) return {};
    for (auto& o : scene["objects"]) {
        const std::string name = o.value("name", "");
        for (int i = 0; i < 3; ++i) {
            if (name != "Level" + std::to_string(i + 1)) continue;
            if (!alone || i == index) o["template"] = kLayouts[i];
            else o.erase("template");
        }
    }
    path = (std::filesystem::temp_directory_path() / ("mansion_growth_bench_" + std::to_string(key + 1) + ".json")).string();
    std::ofstream(path) << scene.dump();
    return path;
}

std::string scenePath;

bool LoadScene() {
    std::string error;
    return engine::Engine::Get().LoadSceneNow(scenePath, error);
}

game::LevelProgress* ActiveLayout() {
    for (auto* p : engine::Engine::Get().FindObjectsOfType<game::LevelProgress>()) return p;
    return nullptr;
}

bool AllTilesShown(const game::LevelProgress& layout) {
    for (const auto* t : layout.gameObject().GetComponentsInChildren<game::TileController>(true))
        if (!t->gameObject().activeInHierarchy()) return false;
    return true;
}

// A restored unlock asks for its rebake a moment later.
bool RebakeAsked(const game::LevelProgress& layout) {
    for (auto* z : layout.gameObject().GetComponentsInChildren<game::TileUpgrade>(true))
        if (z->IsInvoking("BakeMesh")) return true;
    return game::GameManager::navMeshBakeTimer != game::GameManager::kNoRebakePending;
}

// Pays every level of everything on the active layout until the level is complete.
void BuyOut() {
    for (int frame = 0; frame < 60 * 900; ++frame) {
        game::LevelProgress* layout = ActiveLayout();
        game::PlayerController* player = game::PlayerController::Instance.get();
        if (layout == nullptr || player == nullptr) {
            engine::Engine::Get().Tick(kFrame);
            continue;
        }
        if (layout->levelComplete) return;
        for (game::Upgradable* u : layout->gameObject().GetComponentsInChildren<game::Upgradable>()) {
            if (u->sendAmount <= 0) continue;
            if (auto* z = dynamic_cast<game::TileUpgrade*>(u); z != nullptr && z->isLocked) continue;
            if (auto* w = dynamic_cast<game::Worker*>(u); w != nullptr && w->externalUpgrader) continue;
            while (u->sendAmount > 0) player->SetMoney(1'000'000 - u->PayFee());
        }
        engine::Engine::Get().Tick(kFrame);
    }
}

// The store after the layout of level `index` was bought out.
engine::MemoryPreferenceStore& FullyBuilt(int index) {
    static std::map<int, std::unique_ptr<engine::MemoryPreferenceStore>> stores;
    auto& store = stores[index];
    if (store) return *store;
    store = std::make_unique<engine::MemoryPreferenceStore>();
    store->SetInt("Level", index);
    store->SetInt("Money", 1'000'000);
    StartEngine(*store);
    LoadScene();
    BuyOut();
    return *store;
}

void FullyBuiltLevelStart(benchmark::State& state, bool alone) {
    if (!Setup()) {
        state.SkipWithError("no content");
        return;
    }
    const int index = static_cast<int>(state.range(0));
    scenePath = ScenePath(index, false);
    if (scenePath.empty()) {
        state.SkipWithError("no level scene");
        return;
    }
    engine::MemoryPreferenceStore& store = FullyBuilt(index);
    scenePath = ScenePath(index, alone);
    int frames = 0;
    std::int64_t rebakes = 0;
    std::chrono::steady_clock::duration loadTime{};
    bool settled = false;
    for (auto _ : state) {
        state.PauseTiming();
        StartEngine(store);
        const std::int64_t before = game::GameManager::rebakeCount;
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        LoadScene();
        loadTime += std::chrono::steady_clock::now() - begin;
        settled = false;
        std::int64_t rebakesWhenShown = -1;
        for (frames = 0; frames < kMaxFrames && !settled;) {
            engine::Engine::Get().Tick(kFrame);
            ++frames;
            const game::LevelProgress* layout = ActiveLayout();
            if (layout == nullptr) continue;
            if (rebakesWhenShown < 0 && AllTilesShown(*layout)) rebakesWhenShown = game::GameManager::rebakeCount;
            // Playable: everything shown and the walkable area baked since, with no rebake to come.
            settled = rebakesWhenShown >= 0 && game::GameManager::rebakeCount > rebakesWhenShown && !RebakeAsked(*layout);
        }
        rebakes = game::GameManager::rebakeCount - before;
    }
    if (!settled) state.SkipWithError("the level did not settle");
    const game::LevelProgress* layout = ActiveLayout();
    if (layout == nullptr || layout->CountIncomplete() != 0) state.SkipWithError("the restore left something unbought");
    state.counters["frames"] = frames;
    state.counters["load_ms"] = std::chrono::duration<double, std::milli>(loadTime).count() /
                                static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["rebakes"] = static_cast<double>(rebakes);
    state.counters["objects"] = static_cast<double>(engine::Engine::Get().Objects().size());
    if (layout != nullptr) state.SetLabel(layout->levelName);
}

}  // namespace

void BM_FullyBuiltLevelStart(benchmark::State& state) { FullyBuiltLevelStart(state, false); }
void BM_FullyBuiltLevelStartAlone(benchmark::State& state) { FullyBuiltLevelStart(state, true); }

BENCHMARK(BM_FullyBuiltLevelStart)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullyBuiltLevelStartAlone)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
