#pragma once
// Small scenes of tiles, workers and zones built in code: the managers and the avatar from
// the real classes, a fresh engine and in-memory preference store per test, and the analytics
// events read back from the simulated native sink. Rebuild() throws the scene away and builds
// it again from the same code over the same preferences, as a scene reload does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "HostSetup.h"
#include "customers/CustomerTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/native/NativePlugins.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedHaptics.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Content.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "establishment/EstablishmentTypes.h"
#include "establishment/GrowthTypes.h"
#include "establishment/ProgressClock.h"
#include "establishment/TileController.h"
#include "establishment/TileData.h"
#include "establishment/TileUpgrade.h"
#include "establishment/Upgradable.h"
#include "establishment/Worker.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "game/GameTypes.h"
#include "money/MoneyTypes.h"
#include "money/SpawnerTypes.h"
#include "money/MoneySpawner.h"
#include "player/PlayerController.h"
#include "sdk/tracking/FirebaseRemoteConfig.h"
#include "services/game/HapticManager.h"
#include "services/sdk/GKSDK.h"
#include "ui/UIManager.h"

namespace growth_test {

constexpr double kFrame = 1.0 / 60.0;
constexpr engine::Vec3 kAway{40, 0, 40};
// The game's level layouts in content.
constexpr const char* kLayouts[] = {"levels/parlour", "levels/ballroom", "levels/penthouse"};

struct Event {
    std::string name;
    std::map<std::string, std::string> parameters;
};

class GrowthScene : public ::testing::Test {
protected:
    void SetUp() override {
        host::ResetGame(11);
        prefs.DeleteAll();
        engine::PlayerPrefs::SetStore(&prefs);
        engine::Platform::Install();
        eventsFile = std::filesystem::path(::testing::TempDir()) /
                     (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                      std::to_string(++setUps_) + ".jsonl");
        std::filesystem::remove(eventsFile);
        engine::NativePluginSettings settings;
        settings.eventsFile = eventsFile.string();
        settings.appendEvents = true;
        engine::InstallNativePlugins(settings);
        engine::Content::SetRoot(MANSION_TEST_CONTENT_DIR);
        host::RegisterAllTypes();
        ResetClassWide();
        game::TileUpgrade::unlockedTileCount = 0;
    }
    void TearDown() override {
        engine::Engine::Get().Reset();
        sdk::GKSDK::ResetClassState();
        sdk::FirebaseRemoteConfig::ResetClassState();
        engine::PlayerPrefs::SetStore(nullptr);
        ResetClassWide();
    }

    // What a process keeps across scene loads goes on; what a fresh run starts with is reset.
    static void ResetClassWide() {
        game::UIManager::isPopupActive = false;
        game::UIManager::isPopupClosed = false;
        game::UIManager::cashRainTimer = 0;
        game::GameManager::navMeshBakeTimer = game::GameManager::kNoRebakePending;
        game::GameManager::rebakeCount = 0;
        game::MoneySpawner::currentGoldBar = nullptr;
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Tick(kFrame);
    }
    static void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }

    // The managers (with the cash template from content) and the avatar, far from everything.
    void Managers() {
        engine::GameObject* m = Inactive("Managers");
        level = engine::GameObject::Create("Level");
        m->AddComponent<game::DataManager>();
        manager = m->AddComponent<game::GameManager>();
        manager->levels.emplace_back(level);
        manager->collectableMoney = const_cast<engine::GameObject*>(engine::Templates::Load("cash"));
        m->AddComponent<game::HapticManager>();
        ui = m->AddComponent<game::UIManager>();
        m->SetActive(true);
        engine::GameObject* avatar = Inactive("Player");
        avatar->transform().SetPosition(kAway);
        player = avatar->AddComponent<game::PlayerController>();
        avatar->SetActive(true);
    }

    // The first frames: the avatar starts and play is enabled; income ticks are held back so
    // that only the establishment moves Revenue and Money.
    void Begin(int frames = 2) {
        Frames(frames);
        manager->gameState = true;
        player->revenueTimer = 1e9f;
    }

    // A level layout from content under the level root.
    engine::GameObject* LoadLayout(const char* name) {
        std::string error;
        const engine::GameObject* layout = engine::Templates::Load(name, error);
        EXPECT_NE(layout, nullptr) << error;
        if (layout == nullptr) return nullptr;
        return engine::Instantiate(*layout, &level->transform());
    }
    // A fresh scene with that layout, past its first frames; nullptr when it does not load.
    engine::GameObject* StartLayout(const char* name) {
        SetUp();
        Managers();
        engine::GameObject* root = LoadLayout(name);
        if (root != nullptr) Begin();
        return root;
    }

    // The scene again over the same preferences, as the next scene start would build it.
    void Rebuild(const std::function<void()>& build) {
        engine::Engine::Get().Reset();
        engine::Platform::Install();
        engine::NativePluginSettings settings;
        settings.eventsFile = eventsFile.string();
        settings.appendEvents = true;
        engine::InstallNativePlugins(settings);
        ResetClassWide();
        Managers();
        build();
    }

    static engine::GameObject* Inactive(const std::string& name, engine::Transform* parent = nullptr) {
        engine::GameObject* o = engine::GameObject::Create(name, parent);
        o->SetActive(false);
        return o;
    }
    static engine::Text* Label(const std::string& name, engine::Transform& parent) {
        return engine::GameObject::Create(name, &parent)->AddComponent<engine::Text>();
    }
    static game::ProgressClock* Clock(engine::Transform& parent) {
        engine::GameObject* o = engine::GameObject::Create("Clock", &parent);
        auto* clock = o->AddComponent<game::ProgressClock>();
        clock->priceText = Label("Price", o->transform());
        clock->unlockLabel = Label("Caption", o->transform());
        return clock;
    }
    static engine::BoxCollider* Trigger(engine::GameObject& o) {
        auto* box = o.AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        box->center = {0, 1, 0};
        box->size = {2, 2, 2};
        return box;
    }

    // Furniture with one level per price.
    static game::Upgradable* Furniture(const std::string& id, std::vector<std::int32_t> prices,
                                       engine::Transform* parent = nullptr) {
        engine::GameObject* o = Inactive(id, parent);
        o->SetTag("Upgradable");
        auto* u = o->AddComponent<game::Upgradable>();
        u->identifier = id;
        for (std::int32_t p : prices) {
            u->upgradeDatas.emplace_back();
            u->upgradeDatas.back().UpgradePrice = p;
        }
        o->SetActive(true);
        return u;
    }

    struct WorkerLevel {
        std::int32_t price;
        bool portrait;
    };
    // A worker asset in code: each level's body is a template with an animator whose state is
    // named after the level's clip, and a renderer.
    std::shared_ptr<game::WorkerData> WorkerAsset(const std::vector<WorkerLevel>& levels) {
        auto data = std::make_shared<game::WorkerData>();
        for (std::size_t i = 0; i < levels.size(); ++i) {
            game::LevelData level;
            level.LevelPrice = levels[i].price;
            level.LevelName = "Singer " + std::to_string(i);
            if (levels[i].portrait) level.LevelImage = "portraits/singer_" + std::to_string(i);
            level.interactionAnimation.name = "Sing" + std::to_string(i);
            level.interactionAnimation.length = 3;
            level.LevelObject = Body(level.interactionAnimation.name);
            data->Levels.push_back(std::move(level));
        }
        return data;
    }

    // A body template: an animator whose one clip is named after the level's state, and a
    // renderer to be seen by.
    engine::GameObject* Body(const std::string& state) {
        engine::ObjectTree tree;
        engine::GameObject* body = tree.Add("Body_" + state, nullptr);
        auto controller = std::make_shared<engine::AnimatorController>();
        controller->clips.push_back({"Idle", 1, true});
        controller->clips.push_back({state, 3, false});
        engine::AnimatorLayer layer;
        layer.name = "Base";
        for (const std::string& name : {std::string("Idle"), state}) {
            layer.states.emplace_back();
            layer.states.back().name = name;
            layer.states.back().clip = name;
        }
        controller->layers.push_back(std::move(layer));
        body->AddComponent<engine::Animator>()->SetController(controller);
        tree.Add("Mesh", body)->AddComponent<engine::MeshRenderer>();
        engine::Engine::MarkTemplate(tree);
        bodies.push_back(std::move(tree));
        return body;
    }

    // A worker paid directly (trigger, tag "Worker") unless `upgrader` is given.
    template <class W = game::Worker>
    W* MakeWorker(const std::string& id, std::shared_ptr<game::WorkerData> data, engine::Transform* parent = nullptr,
                  game::Upgradable* upgrader = nullptr, int spots = 2) {
        engine::GameObject* o = Inactive(id, parent);
        engine::GameObject* graphic = engine::GameObject::Create("Graphic", &o->transform());
        auto* w = o->AddComponent<W>();
        w->identifier = id;
        w->workerData.SetAsset(std::move(data));
        w->GraphicParent = &graphic->transform();
        w->externalUpgrader = upgrader;
        for (int i = 0; i < spots; ++i)
            w->interactionSpots.emplace_back(&engine::GameObject::Create("Spot" + std::to_string(i), &o->transform())->transform());
        if (upgrader == nullptr) {
            o->SetTag("Worker");
            Trigger(*o);
            w->progressClock = Clock(o->transform());
        }
        o->SetActive(true);
        return w;
    }

    // Pays the level being paid the way the avatar does, charging each step's result.
    void PayLevel(game::Upgradable& u) {
        const int steps = u.fee > 0 ? (u.sendAmount + u.fee - 1) / u.fee : 0;
        for (int i = 0; i < steps; ++i) player->SetMoney(player->Money() - u.PayFee());
    }

    // Every event that left the game so far.
    std::vector<Event> Events() const {
        std::vector<Event> out;
        std::ifstream in(eventsFile);
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_discarded() || j.value("method", "") != "logEvent") continue;
            Event e{j.value("event", ""), {}};
            if (j.contains("parameters") && j["parameters"].is_object())
                for (auto& [k, v] : j["parameters"].items()) e.parameters[k] = v.is_object() ? v.value("value", "") : v.dump();
            out.push_back(std::move(e));
        }
        return out;
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> out;
        for (const Event& e : Events()) out.push_back(e.name);
        return out;
    }

    static engine::SimulatedHaptics& Haptics() { return engine::Platform::simulatedHaptics(); }

    engine::MemoryPreferenceStore prefs;
    std::filesystem::path eventsFile;
    engine::GameObject* level = nullptr;
    game::GameManager* manager = nullptr;
    game::UIManager* ui = nullptr;
    game::PlayerController* player = nullptr;
    std::vector<engine::ObjectTree> bodies;  // templates live as long as the test

private:
    // Table tests set up once per row; each row writes its own events file.
    int setUps_ = 0;
};

}  // namespace growth_test
