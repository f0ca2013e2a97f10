#pragma once
// A small establishment for the customer tests: a 40 × 40 floor with its walkable area, the
// game manager, the avatar far off in a corner, walk points, workers with interaction spots,
// and the customer templates from content/. Frames run at 60 per second; every test starts
// from a fresh engine and an empty in-memory preference store, and Reload() starts the scene
// again with the stored values kept, as a level load does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ClassState.h"
#include "FrameStepping.h"
#include "HostSetup.h"
#include "customers/AIController.h"
#include "customers/AIPoints.h"
#include "customers/AISpawner.h"
#include "customers/CustomerTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Content.h"
#include "engine/scene/Templates.h"
#include "engine/ui/UiTypes.h"
#include "establishment/EstablishmentTypes.h"
#include "establishment/GrowthTypes.h"
#include "establishment/Worker.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "game/GameTypes.h"
#include "money/MoneyTypes.h"
#include "player/PlayerController.h"
#include "sdk/tracking/FirebaseRemoteConfig.h"
#include "services/sdk/GKSDK.h"
#include "ui/UIManager.h"

namespace customers_test {

using engine::GameObject;
using engine::Vec3;

constexpr double kFrame = 1.0 / 60.0;
constexpr Vec3 kAvatarCorner{-18, 0, 28};
constexpr const char* kGuest = "customers/guest_suit";

class CustomerScene : public ::testing::Test, public test_support::Stepping {
protected:
    void SetUp() override {
        host::ResetGame(11);
        engine::PlayerPrefs::SetStore(&prefs);
        engine::Platform::Install();
        engine::Content::SetRoot(MANSION_TEST_CONTENT_DIR);
        host::RegisterAllTypes();
        engine::Templates::Clear();
        listener_ = engine::Log::AddListener([this](const engine::LogMessage& m) { log.push_back(m.text); });
    }
    void TearDown() override {
        engine::Log::RemoveListener(listener_);
        engine::Engine::Get().Reset();
        // The template cache is process-wide; emptied here, it does not outlive the engine's
        // object table at exit.
        engine::Templates::Clear();
        sdk::GKSDK::ResetClassState();
        sdk::FirebaseRemoteConfig::ResetClassState();
        host::ResetClassState();
        engine::PlayerPrefs::SetStore(nullptr);
    }

    // Floor, walkable area, managers and the avatar; the walkable area is baked at once.
    void BuildScene() {
        GameObject* floor = GameObject::Create("Floor");
        floor->transform().SetPosition({0, -0.5f, 10});
        floor->AddComponent<engine::BoxCollider>()->size = {40, 1, 40};
        level = GameObject::Create("Level");
        GameObject* managers = GameObject::Create("Managers");
        managers->SetActive(false);
        managers->AddComponent<game::DataManager>();
        manager = managers->AddComponent<game::GameManager>();
        manager->levels = {level};
        surface = managers->AddComponent<engine::NavMeshSurface>();
        manager->navMesh = surface;
        managers->SetActive(true);

        GameObject* avatar = GameObject::Create("Player");
        avatar->SetActive(false);
        avatar->transform().SetPosition(kAvatarCorner);
        player = avatar->AddComponent<game::PlayerController>();
        avatar->SetActive(true);
        surface->BuildNavMesh();
    }

    // The stored values stay; everything else starts again.
    void Reload() {
        engine::Engine::Get().Reset();
        engine::Templates::Clear();
        BuildScene();
    }

    // Remote configuration as fetched, e.g. R"({"VIP_COSTUMER_ACTIVE": "true"})".
    static void Remote(const std::string& json) {
        GameObject::Create("FirebaseRemoteConfig")->AddComponent<sdk::FirebaseRemoteConfig>()->ConfigJsonReceiver(json);
    }

    static const GameObject* Template(const std::string& name) {
        const GameObject* t = engine::Templates::Load(name);
        EXPECT_NE(t, nullptr) << name;
        return t;
    }

    // A customer from a content template, standing at `at`.
    static game::AIController* Customer(Vec3 at, const std::string& look = kGuest) {
        GameObject* o = engine::Instantiate(*Template(look), at, engine::Quat::Identity());
        return o->GetComponent<game::AIController>();
    }

    static void WalkPoints(const std::vector<Vec3>& points) {
        for (Vec3 p : points) {
            GameObject* o = GameObject::Create("WalkPoint");
            o->transform().SetPosition(p);
            o->AddComponent<game::AIPoints>();
        }
    }
    static std::vector<Vec3> Corners() { return {{-8, 0.2f, 2}, {8, 0.2f, 2}, {-8, 0.2f, 18}, {8, 0.2f, 18}}; }

    // A spawner with its spawn points (world positions) and the given templates.
    game::AISpawner* Spawner(const std::vector<Vec3>& spawnPoints, Vec3 at = {0, 0, 0},
                             const std::vector<std::string>& looks = {kGuest}) {
        GameObject* o = GameObject::Create("Customers");
        o->SetActive(false);
        o->transform().SetPosition(at);
        auto* s = o->AddComponent<game::AISpawner>();
        for (Vec3 p : spawnPoints) {
            GameObject* point = GameObject::Create("SpawnPoint", &o->transform());
            point->transform().SetPosition(p);
            s->AISpawnPoint.emplace_back(&point->transform());
        }
        for (const std::string& look : looks) s->CustomerPrefab.emplace_back(const_cast<GameObject*>(Template(look)));
        o->SetActive(true);
        return s;
    }

    // A worker with one level whose interaction clip lasts `clip` seconds, and a spot at each
    // offset from it. Its body plays the clip's state when a customer arrives.
    game::Worker* MakeWorker(const std::string& id, Vec3 at, const std::vector<Vec3>& spotOffsets, float clip = 3) {
        auto data = std::make_shared<game::WorkerData>();
        game::LevelData level0;
        level0.LevelName = "Singer";
        level0.interactionAnimation.name = "Sing";
        level0.interactionAnimation.length = clip;
        level0.LevelObject = Body("Sing", clip);
        data->Levels.push_back(std::move(level0));

        GameObject* o = GameObject::Create(id);
        o->SetActive(false);
        o->transform().SetPosition(at);
        GameObject* graphic = GameObject::Create("Graphic", &o->transform());
        auto* w = o->AddComponent<game::Worker>();
        w->identifier = id;
        w->workerData.SetAsset(std::move(data));
        w->GraphicParent = &graphic->transform();
        for (std::size_t i = 0; i < spotOffsets.size(); ++i) {
            GameObject* spot = GameObject::Create("Spot" + std::to_string(i), &o->transform());
            spot->transform().SetPosition(at + spotOffsets[i]);
            w->interactionSpots.emplace_back(&spot->transform());
        }
        o->SetActive(true);
        return w;
    }

    engine::GameObject* Body(const std::string& state, float clip) {
        engine::ObjectTree tree;
        GameObject* body = tree.Add("Body_" + state, nullptr);
        auto controller = std::make_shared<engine::AnimatorController>();
        controller->clips.push_back({"Idle", 1, true});
        controller->clips.push_back({state, clip, false});
        engine::AnimatorLayer layer;
        layer.name = "Base";
        for (const std::string& name : {std::string("Idle"), state}) {
            layer.states.emplace_back();
            layer.states.back().name = name;
            layer.states.back().clip = name;
        }
        controller->layers.push_back(std::move(layer));
        body->AddComponent<engine::Animator>()->SetController(controller);
        engine::Engine::MarkTemplate(tree);
        bodies.push_back(std::move(tree));
        return body;
    }

    int LogLines(const std::string& text) const {
        int n = 0;
        for (const auto& line : log)
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

    static float Ground(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

    engine::MemoryPreferenceStore prefs;
    std::vector<std::string> log;
    std::vector<engine::ObjectTree> bodies;
    GameObject* level = nullptr;
    game::GameManager* manager = nullptr;
    engine::NavMeshSurface* surface = nullptr;
    game::PlayerController* player = nullptr;

private:
    engine::Log::ListenerId listener_ = 0;
};

}  // namespace customers_test
