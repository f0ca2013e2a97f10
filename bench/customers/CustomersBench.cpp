// One frame of a fully built establishment with its customers: a 40 × 40 floor with walls and
// 60 pieces of furniture, 8 performers with 4 spots each, 64 walk points, the avatar and the
// camera, and N customers from the content templates spread over the floor by the spawner.
// After half a minute of play the customers are a steady mix of walking and watching; each
// iteration is then one 60 fps frame of the whole game loop (agents, animators, physics,
// tweens, emoji bubbles and cash bursts included). N = 0 is the same level without customers.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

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
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"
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

namespace {

using engine::GameObject;
using engine::Vec3;

constexpr double kFrame = 1.0 / 60;
constexpr float kHalf = 20;  // [units] half the floor's side
constexpr int kFurniture = 60;
constexpr int kSpotsPerWorker = 4;
constexpr int kWalkGrid = 8;  // walk points per side
constexpr double kWarmUp = 30;  // [seconds] of play before measuring

// At file scope because PlayerPrefs is given its address; BuildLevel empties it so that no level
// starts with the saved state of the one before.
engine::MemoryPreferenceStore store;
// Owns the template trees made by Body(). The workers' data hold plain pointers into them, so a
// tree has to stay here as long as its level is in use.
std::vector<engine::ObjectTree> bodies;

// The benchmark library may call the benchmark function many times, with other arguments or
// iteration counts, so the flag limits the set-up to the first call.
void RegisterOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::Log::SetStderrEnabled(false);
    engine::Content::SetRoot(MANSION_BENCH_CONTENT_DIR);
    engine::TypeRegistry::RegisterAll<engine::Transform>();
    engine::RegisterPhysicsTypes();
    engine::RegisterNavTypes();
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    engine::RegisterAnimTypes();
    game::RegisterGameTypes();
    game::RegisterMoneyTypes();
    game::RegisterEstablishmentTypes();
    game::RegisterGrowthTypes();
    game::RegisterCustomerTypes();
}

// `at` is the middle of the box and `size` its full extent: the floor, 1 high at y = -0.5, has its
// top at 0. With `obstacle` set the box also gets a NavMeshObstacle.
GameObject* Box(const std::string& name, Vec3 at, Vec3 size, bool obstacle) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition(at);
    o->AddComponent<engine::BoxCollider>()->size = size;
    o->AddComponent<engine::MeshRenderer>();
    if (obstacle) o->AddComponent<engine::NavMeshObstacle>();
    return o;
}

// Builds the one look that all performers of a level share: an animator with two states and a mesh
// below it. The returned pointer reaches into the tree that is moved into `bodies`.
GameObject* Body() {
    engine::ObjectTree tree;
    GameObject* body = tree.Add("Body", nullptr);
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->clips.push_back({"Idle", 2, true});
    controller->clips.push_back({"Perform", 3, false});
    engine::AnimatorLayer layer;
    for (const char* name : {"Idle", "Perform"}) {
        layer.states.emplace_back();
        layer.states.back().name = name;
        layer.states.back().clip = name;
    }
    engine::AnimatorTransition back;
    back.destination = "Idle";
    back.hasExitTime = true;
    // Index 1 is "Perform" because of the order of the names in the loop above; reordering them
    // would hang the way back to "Idle" on the wrong state.
    layer.states[1].transitions.push_back(back);
    controller->layers.push_back(std::move(layer));
    body->AddComponent<engine::Animator>()->SetController(controller);
    tree.Add("Mesh", body)->AddComponent<engine::MeshRenderer>();
    engine::Engine::MarkTemplate(tree);
    bodies.push_back(std::move(tree));
    return body;
}

void Worker(int index, Vec3 at, GameObject* body) {
    auto data = std::make_shared<game::WorkerData>();
    data->Levels.emplace_back();
    data->Levels.back().LevelObject = body;
    data->Levels.back().interactionAnimation = {"Perform", 3, false};
    GameObject* o = GameObject::Create("Worker" + std::to_string(index));
    // Kept inactive until the identifier, data, graphic parent and spots are all set, so that the
    // worker never becomes active half filled.
    o->SetActive(false);
    o->transform().SetPosition(at);
    auto* w = o->AddComponent<game::Worker>();
    w->identifier = "bench_worker_" + std::to_string(index);
    w->workerData.SetAsset(std::move(data));
    w->GraphicParent = &GameObject::Create("Graphic", &o->transform())->transform();
    for (int s = 0; s < kSpotsPerWorker; ++s) {
        // The four spots are the corners of a 3 × 3.6 rectangle round the worker: s = 0 gives
        // (-1.5, -1.8), 1 gives (1.5, -1.8), 2 gives (-1.5, 1.8) and 3 gives (1.5, 1.8).
        Vec3 offset{static_cast<float>(s % 2 == 0 ? -1.5 : 1.5), 0, static_cast<float>(s < 2 ? -1.8 : 1.8)};
        GameObject* spot = GameObject::Create("Spot", &o->transform());
        spot->transform().SetPosition(at + offset);
        w->interactionSpots.emplace_back(&spot->transform());
    }
    o->SetActive(true);
}

// The level with `workers` performers, its managers and `customers` customers; then kWarmUp
// seconds of play.
void BuildLevel(int customers, int workers) {
    // The previous scene goes first, because its objects may still point at the templates and body
    // trees dropped further down.
    engine::Engine::Get().Reset();
    engine::Templates::Clear();
    store.DeleteAll();
    engine::PlayerPrefs::SetStore(&store);
    engine::Platform::Install();
    engine::Random::Seed(2024);
    // A static list that belongs to the class and not to a scene, so it is emptied by hand; points
    // of an earlier level must not stay in it.
    game::AISpawner::Points.clear();
    bodies.clear();

    Box("Floor", {0, -0.5f, 0}, {2 * kHalf, 1, 2 * kHalf}, false);
    // Sides 0 and 1 are the walls at z = 20 and z = -20, running along x; sides 2 and 3 stand at x
    // = 20 and x = -20, running along z.
    for (int side = 0; side < 4; ++side) {
        float s = side % 2 == 0 ? 1.0f : -1.0f;
        Vec3 at = side < 2 ? Vec3{0, 1.5f, s * kHalf} : Vec3{s * kHalf, 1.5f, 0};
        Vec3 size = side < 2 ? Vec3{2 * kHalf, 3, 0.4f} : Vec3{0.4f, 3, 2 * kHalf};
        Box("Wall", at, size, true);
    }
    // Seeded again right before the furniture, so that its layout does not depend on how many
    // numbers were drawn earlier. Each argument set is thus measured among the same 60 pieces.
    engine::Random::Seed(7);
    for (int i = 0; i < kFurniture; ++i) {
        // Centres stay within 17 units of the middle on both axes, which leaves room along the
        // walls. At y = 0.4 a piece 0.8 high stands on the floor.
        Vec3 at{engine::Random::Range(-kHalf + 3, kHalf - 3), 0.4f, engine::Random::Range(-kHalf + 3, kHalf - 3)};
        Box("Furniture", at, {engine::Random::Range(0.6f, 1.8f), 0.8f, engine::Random::Range(0.6f, 1.8f)}, true);
    }

    GameObject* level = GameObject::Create("Level");
    GameObject* managers = GameObject::Create("Managers");
    // Inactive until the level list, the cash template and the surface are assigned, so that the
    // managers become active with their references in place.
    managers->SetActive(false);
    managers->AddComponent<game::DataManager>();
    auto* manager = managers->AddComponent<game::GameManager>();
    manager->levels = {level};
    manager->collectableMoney = const_cast<GameObject*>(engine::Templates::Load("cash"));
    auto* surface = managers->AddComponent<engine::NavMeshSurface>();
    manager->navMesh = surface;
    managers->SetActive(true);

    GameObject* camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->transform().SetPosition({0, 30, -28});
    camera->transform().SetEulerAngles({50, 0, 0});
    camera->AddComponent<engine::Camera>();
    GameObject* avatar = GameObject::Create("Player");
    avatar->transform().SetPosition({-kHalf + 1.5f, 0, -kHalf + 1.5f});
    avatar->AddComponent<game::PlayerController>();

    GameObject* body = Body();
    // Rows of eight, 5 apart in x and 6 in z: worker 0 stands at (-17.5, -15), worker 7 at (17.5,
    // -15) and worker 8 starts the next row at z = -9. With 48 the sixth row ends at z = 15.
    for (int i = 0; i < workers; ++i)
        Worker(i, {-17.5f + static_cast<float>(i % 8) * 5, 0, -15 + static_cast<float>(i / 8) * 6}, body);
    // An 8 × 8 grid with a spacing of 5, from -17.5 to 17.5 on both axes.
    for (int x = 0; x < kWalkGrid; ++x)
        for (int z = 0; z < kWalkGrid; ++z) {
            GameObject* p = GameObject::Create("WalkPoint");
            p->transform().SetPosition({-kHalf + 2.5f + x * 5.0f, 0.2f, -kHalf + 2.5f + z * 5.0f});
            p->AddComponent<game::AIPoints>();
        }
    // Built after the walls, furniture and performers have been placed and before the spawner
    // becomes active, so that customers find a finished mesh.
    surface->BuildNavMesh();

    GameObject* spawner = GameObject::Create("Customers");
    spawner->SetActive(false);
    auto* s = spawner->AddComponent<game::AISpawner>();
    for (const char* look : {"customers/guest_suit", "customers/guest_gown", "customers/guest_dancer"})
        s->CustomerPrefab.emplace_back(const_cast<GameObject*>(engine::Templates::Load(look)));
    for (int i = 0; i < customers; ++i) {
        GameObject* point = GameObject::Create("SpawnPoint", &spawner->transform());
        // One point per customer, 18 to a row: x runs from -18 to 17.7 and the rows are 3.1 apart.
        // Customer 199 falls in row 11 at z = 16.1. Row 12, at 19.2, is the last one inside the
        // walls, so the grid holds 234 customers at most.
        point->transform().SetPosition({-kHalf + 2 + static_cast<float>(i % 18) * 2.1f, 0,
                                        -kHalf + 2 + static_cast<float>(i / 18) * 3.1f});
        s->AISpawnPoint.emplace_back(&point->transform());
    }
    spawner->SetActive(true);
    // 30 seconds at 60 frames each make 1800 ticks. They run before the caller's timed loop and so
    // are not measured.
    for (int i = 0; i < static_cast<int>(kWarmUp * 60); ++i) engine::Engine::Get().Tick(kFrame);
}

void BM_FrameWithCustomers(benchmark::State& state) {
    RegisterOnce();
    const int customers = static_cast<int>(state.range(0));
    BuildLevel(customers, static_cast<int>(state.range(1)));
    for (auto _ : state) engine::Engine::Get().Tick(kFrame);

    // What the customers were doing at the end: the mix the frame was measured on.
    int watching = 0, walking = 0;
    // Counted once, after the timed loop, so that the search costs the measured frames nothing.
    for (game::AIController* c : engine::Engine::Get().FindObjectsOfType<game::AIController>()) {
        // Watching is tested first, so a customer is never counted twice. One that neither watches
        // nor moves faster than 0.1 units per second is in neither counter, and the two need not
        // add up to the number of customers.
        if (c->watchShow > 0) ++watching;
        else if (c->agent && c->agent->velocity().Length() > 0.1f) ++walking;
    }
    state.counters["watching"] = watching;
    state.counters["walking"] = walking;
    // The scene is torn down before its templates, and the store is detached last, so objects
    // going away still have both.
    engine::Engine::Get().Reset();
    engine::Templates::Clear();
    engine::PlayerPrefs::SetStore(nullptr);
}
// Arguments: customers, performers (4 spots each). 8 performers is a built level's share;
// with 48 nearly every customer has a spot to walk to or watch at; with none they all wander.
BENCHMARK(BM_FrameWithCustomers)
    ->ArgNames({"customers", "performers"})
    ->Args({0, 8})
    ->Args({200, 8})
    ->Args({200, 48})
    ->Args({200, 0})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
