#pragma once
// A small playable scene: the game manager (with the cash template from content), the play
// screen's manager, and the avatar with its trigger, standing far from everything.
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ClassState.h"
#include "EstablishmentTestSupport.h"
#include "HostSetup.h"
#include "TempFolder.h"
#include "customers/CustomerTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/native/NativePlugins.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Content.h"
#include "engine/scene/Templates.h"
#include "engine/ui/UiTypes.h"
#include "establishment/EstablishmentTypes.h"
#include "establishment/GrowthTypes.h"
#include "establishment/SpawnerTypes.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "game/GameTypes.h"
#include "money/MoneyTypes.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

namespace game::testing {

constexpr engine::Vec3 kAway{30, 0, 30};

class PlayerScene : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Platform::Install();
        InstallAnalytics();
        engine::Content::SetRoot(MANSION_TEST_CONTENT_DIR);
        host::RegisterAllTypes();
        host::ResetClassState();
    }
    void TearDown() override {
        host::ResetClassState();
        EngineTest::TearDown();
    }

    // The native analytics sink writes every event that leaves the game to this file.
    void InstallAnalytics() {
        eventsFile = folder_ / "events.jsonl";
        std::filesystem::remove(eventsFile);
        engine::NativePluginSettings settings;
        settings.eventsFile = eventsFile.string();
        engine::InstallNativePlugins(settings);
    }

    // Every analytics event logged so far: its name and its "level" parameter ("" without one).
    std::vector<std::pair<std::string, std::string>> Events() const {
        std::vector<std::pair<std::string, std::string>> out;
        std::ifstream in(eventsFile);
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_discarded() || j.value("method", "") != "logEvent") continue;
            std::string level;
            if (j.contains("parameters") && j["parameters"].contains("level"))
                level = j["parameters"]["level"].value("value", "");
            out.emplace_back(j.value("event", ""), level);
        }
        return out;
    }

    // Managers, avatar and an empty level root; objects are then built under `level`.
    void BuildScene() {
        engine::GameObject* managers = engine::GameObject::Create("Managers");
        level = engine::GameObject::Create("Level");
        const engine::GameObject* cash = engine::Templates::Load("cash");
        ASSERT_NE(cash, nullptr);
        manager = AddConfigured<GameManager>(*managers, [&](GameManager& m) {
            m.levels = {level};
            m.collectableMoney = const_cast<engine::GameObject*>(cash);
        });
        managers->AddComponent<DataManager>();
        ui = managers->AddComponent<UIManager>();
        surface = managers->AddComponent<engine::NavMeshSurface>();
        manager->navMesh = surface;
        engine::GameObject* avatar = engine::GameObject::Create("Player");
        avatar->SetTag("Player");
        avatar->transform().SetPosition(kAway);
        player = AddConfigured<PlayerController>(*avatar, [](PlayerController&) {});
        auto* body = avatar->AddComponent<engine::CapsuleCollider>();
        body->isTrigger = true;
        body->radius = 0.4f;
        body->center = {0, 1, 0};
        avatar->AddComponent<engine::Rigidbody>()->isKinematic = true;
    }

    // An upgradable pad under the level: its trigger is a 2-unit box around `at`.
    Upgradable* Pad(const std::string& identifier, std::initializer_list<std::int32_t> prices,
                    engine::Vec3 at) {
        Upgradable* u = MakeUpgradable(identifier, prices, &level->transform());
        u->transform().SetPosition(at);
        auto* trigger = u->gameObject().AddComponent<engine::BoxCollider>();
        trigger->isTrigger = true;
        trigger->size = {2, 2, 2};
        trigger->center = {0, 1, 0};
        return u;
    }

    // First frames: the avatar starts (3000 cash, 120 a minute), play is enabled. Income ticks
    // are held back so only payments move the cash.
    void Start() {
        const std::int32_t cash = engine::PlayerPrefs::GetInt("Money", PlayerController::kStartingMoney);
        Frames(2);
        player->revenueTimer = 1e9f;
        player->SetMoney(cash);  // undo the first frame's income tick
    }

    void StepInto(engine::Vec3 at) { player->transform().SetPosition(at); }

    test_support::TempFolder folder_;  // the test's own, gone with the test
    std::filesystem::path eventsFile;
    GameManager* manager = nullptr;
    UIManager* ui = nullptr;
    engine::NavMeshSurface* surface = nullptr;
    PlayerController* player = nullptr;
    engine::GameObject* level = nullptr;
};

}  // namespace game::testing
