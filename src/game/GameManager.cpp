/*
 * Runs a level scene from waking to reload. Awake hides the level roots, then Start applies the
 * stored sound and vibration settings, shows the root chosen by the stored level and arms the
 * rebake timer, so the bake comes after the layout is in place. Update counts that class-wide
 * timer down and starts the UpdateNavMesh coroutine once it runs out; UpdateNavMeshRequest merely
 * arms it again. Finishing and failing both reload the active scene, and finishing raises the
 * stored level first.
 */
#include "game/GameManager.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"
#include "game/DataManager.h"
#include "game/GameTypes.h"
#include "money/Collectable.h"
#include "services/game/HapticManager.h"
#include "ui/UIManager.h"

namespace game {

using engine::Application;
using engine::Engine;
using engine::GameObject;
using engine::Log;
using engine::Transform;
using engine::Vec3;

namespace {

// The settings the first frame applies come from the DataManager; a scene without one plays
// with the defaults of a fresh install (and says so).
struct StoredSettings {
    // These defaults repeat the fallbacks in DataManager's getters; change both together, or a
    // scene without a DataManager will start differently from a fresh install.
    bool sound = true;
    bool vibration = true;
    std::int32_t level = 0;
};

StoredSettings ReadSettings() {
    DataManager* data = DataManager::Instance.get();
    if (data == nullptr) {
        Log::Error("GameManager: the scene has no DataManager; playing with the default settings");
        return {};
    }
    return {data->Sound(), data->Vibration(), data->Level()};
}

std::string PointText(Vec3 p) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", static_cast<double>(p.x),
                  static_cast<double>(p.y), static_cast<double>(p.z));
    return buffer;
}

}  // namespace

void GameManager::Describe(engine::ComponentType& t) {
    t.Method("OnGameFinished", &GameManager::OnGameFinished);
    t.Method("OnGameFailed", &GameManager::OnGameFailed);
}

void GameManager::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "collectableMoney", collectableMoney);
    engine::Field(v, "MoneyTarget", MoneyTarget);
    engine::Field(v, "navMesh", navMesh);
    engine::Field(v, "score", score);
    engine::Field(v, "coin", coin);
    engine::Field(v, "diamond", diamond);
    engine::Field(v, "levels", levels);
    engine::Field(v, "agentSpeed", agentSpeed);
    engine::State(v, "gameState", gameState);
    engine::State(v, "navMeshBakeTimer", navMeshBakeTimer);
    engine::State(v, "rebakeCount", rebakeCount);
}

void GameManager::Awake() {
    // When registration is refused, this object leaves the level roots and the application
    // settings untouched.
    if (!RegisterInstance(*this)) return;
    for (auto& level : levels)
        if (GameObject* root = level.get()) root->SetActive(false);
    Application::targetFrameRate = 60;
    Application::sleepTimeout = Application::kNeverSleep;
}

void GameManager::Start() {
    StoredSettings settings = ReadSettings();
    Application::audioPause = !settings.sound;
    if (HapticManager* haptics = HapticManager::Instance.get()) haptics->SetHapticsActive(settings.vibration);
    OnGameStarted();
    // The timer is class-wide, so this also replaces whatever value an earlier scene left in it.
    navMeshBakeTimer = kRebakeDelay;
    // Gravity is process-wide and outlives the scene, so it is set, not multiplied: doubling
    // what a reload left behind would compound (×4, ×8, ...) and break the cash arcs.
    Application::gravity = Application::kDefaultGravity * kGravityFactor;
    if (UIManager* ui = UIManager::Instance.get()) ui->ShowWelcomeBackPopup();
}

void GameManager::Update() {
    // The idle value takes this branch too: subtracting a frame's time from the largest float
    // rounds back to the same float, so an idle timer never runs out.
    if (navMeshBakeTimer > 0) {
        navMeshBakeTimer -= engine::Time::deltaTime();
        return;
    }
    // Disarmed before the bake starts; a timer left at or below zero would start another bake on
    // every following frame.
    navMeshBakeTimer = kNoRebakePending;
    StartCoroutine(UpdateNavMesh());
}

void GameManager::OnApplicationPause(bool paused) {
    Log::Info(paused ? "True" : "False");
}

void GameManager::OnGameStarted() {
    // An empty list has to stop here, because the index below is a remainder by the list's size.
    if (levels.empty()) {
        Log::Error("GameManager on '" + gameObject().Path() + "': no level roots in 'levels'");
        return;
    }
    auto count = static_cast<std::int32_t>(levels.size());
    // Levels repeat once the list is used up, and the second remainder keeps a negative stored
    // level in range: with 3 roots, level 7 gives 1, and level -1 gives (-1 + 3) % 3 = 2.
    std::int32_t index = ((ReadSettings().level % count) + count) % count;
    if (GameObject* root = levels[static_cast<std::size_t>(index)].get())
        root->SetActive(true);
    else
        Log::Error("GameManager on '" + gameObject().Path() + "': level root " + std::to_string(index) +
                   " is missing");
}

void GameManager::OnGameFinished() {
    // Stored before the reload, because the new scene's Start picks its layout from this value. At
    // the int32 maximum the level stays where it is.
    if (DataManager* data = DataManager::Instance.get()) data->SetLevel(SaturatingAdd(data->Level(), 1));
    Engine::Get().LoadScene(Engine::Get().activeSceneName());
}

void GameManager::OnGameFailed() {
    Engine::Get().LoadScene(Engine::Get().activeSceneName());
}

void GameManager::UpdateNavMeshRequest() {
    // Each request restarts the full delay, so a burst shares one bake: requests at 0 and 0.05
    // seconds lead to a single bake about 0.15 seconds in.
    navMeshBakeTimer = kRebakeDelay;
}

engine::Routine GameManager::UpdateNavMesh() {
    if (engine::NavMeshSurface* surface = navMesh.get()) {
        surface->BuildNavMesh();
        ++rebakeCount;
    }
    co_await engine::NextFrame();
}

bool GameManager::CheckPointOnNavMesh(Vec3 pointPosition) const {
    engine::NavMeshHit hit;
    if (engine::NavMesh::SamplePosition(pointPosition, hit, kNavMeshSampleRadius)) return true;
    Log::Info("Out of NavMesh : " + PointText(pointPosition));
    return false;
}

void GameManager::UpdatePriceText(engine::Ref<engine::Text> _textMesh, float _price) {
    engine::Text* label = _textMesh.get();
    if (label == nullptr) return;
    // nearbyint rounds halves to the even neighbour; adding 0.0 turns -0 into 0.
    char buffer[64];
    // A price of 2.5 shows as $2, 3.5 as $4 and -0.4 as $0. Even the largest float has 39 digits,
    // which fits the buffer.
    std::snprintf(buffer, sizeof buffer, "$%.0f", std::nearbyint(static_cast<double>(_price)) + 0.0);
    label->SetText(buffer);
}

engine::Routine GameManager::InstantiateCollectable(int _amount, Vec3 _position,
                                                    engine::Ref<GameObject> _prefab,
                                                    engine::Ref<Transform> _target) {
    while (_amount > 0) {
        --_amount;
        // Looked up again for every item, since the template may be destroyed while the routine
        // waits between two of them.
        const GameObject* prefab = _prefab.get();
        if (prefab == nullptr) {
            Log::Error("GameManager.InstantiateCollectable: the cash template is missing");
            co_return;
        }
        GameObject* item = engine::Instantiate(*prefab, _position, engine::Quat::Identity());
        if (Collectable* collectable = item->GetComponent<Collectable>()) {
            // Checked afresh for every item: once the target is gone the rest rise and vanish.
            if (Transform* target = _target.get())
                collectable->StartFlight(*target);
            else
                collectable->StartFlight();
        } else {
            Log::Error("GameManager.InstantiateCollectable: '" + prefab->name() + "' has no Collectable");
        }
        // Spaces the items out; the wait also follows the last one, so the routine ends one
        // interval after the final spawn.
        co_await engine::WaitSeconds{kCollectableSpawnInterval};
    }
}

engine::Routine GameManager::DoScale(engine::Ref<Transform> _transform) {
    Transform* t = _transform.get();
    if (t == nullptr) co_return;
    // Read before the scale is zeroed, because both tweens are worked out from it: a scale of 2
    // goes from 0 to 2.2 in 0.25 seconds, then settles at 2 in 0.1.
    Vec3 scale = t->localScale();
    t->SetLocalScale(Vec3::Zero());
    engine::Sequence pop = engine::Tweens::NewSequence()
                               .Append(engine::Tweens::Scale(*t, scale * 1.1f, 0.25f))
                               .Append(engine::Tweens::Scale(*t, scale, 0.1f));
    co_await pop.WaitForCompletion();
}

}  // namespace game
