// One fixed physics step of a busy establishment: 300 static trigger zones (furniture, purchase
// zones, gates) and 100 characters on kinematic bodies walking among them, with the trigger
// events worked out and drained, as the frame loop does every 0.02 s. Target: under 0.3 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace {

using namespace engine;

// Times single physics steps of a generated scene, and ray and sphere queries against it. The
// Scene constructor adds floor, zones, walkers and optional items, then runs 50 steps, so each
// benchmark starts from a world already in motion. StepOnce is the unit of work: it advances the
// clock, poses the walkers from it, steps the world and takes the trigger events. The step
// benchmarks sum its results and pass them to Report, while the query benchmarks leave the world
// as the constructor left it.
constexpr float kDt = 0.02f;

// A character circling centre; phase is its starting angle in radians, and speed is measured along
// the circle, not as an angle.
struct Walker {
    PhysicsObjectId id;
    Vec3 centre;
    float radius, speed, phase;
};

struct Scene {
    PhysicsWorld world;
    std::vector<Walker> walkers;
    float time = 0;

    // itemCount dynamic cash items bounce on the floor; walkerTriggers gives every walker a
    // sphere trigger of its own (as the avatar has) besides its capsule.
    explicit Scene(int itemCount = 0, bool walkerTriggers = false) {
        // The fixed seed gives the same scene in every run. Items are drawn after the walkers, and
        // walkerTriggers draws nothing, so the walkers follow the same paths in all the
        // benchmarks.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(0, 1);
        PhysicsObjectId id = 1;
        world.SetGravity({0, -19.62f, 0});
        world.AddObject(id);
        // The id moves on only in the last call for an object, so its earlier calls share it. The
        // floor is 1, the zones 2 to 301, the walkers 302 to 401, and items follow from 402.
        world.AddCollider(id++, ColliderDef::Box({0, -0.5f, 0}, {80, 1, 80}));
        // 20 x 15 zones, 2 m apart, over a 40 x 30 m floor.
        for (int x = 0; x < 20; ++x) {
            for (int z = 0; z < 15; ++z) {
                world.AddObject(id,
                                {{-20 + 2.0f * static_cast<float>(x), 1, -15 + 2.0f * static_cast<float>(z)},
                                 {},
                                 Vec3::One()});
                world.AddCollider(id++, ColliderDef::Box({}, {1.2f, 2, 1.2f}, true));
            }
        }
        for (int i = 0; i < 100; ++i) {
            Walker w{id++,
                     {-18 + 36 * u(rng), 0.9f, -13 + 26 * u(rng)},
                     1 + 3 * u(rng),
                     0.5f + u(rng),
                     6.28f * u(rng)};
            // The pose at time 0 lies on the walker's circle, so the first step moves it a short
            // way instead of jumping from the centre.
            world.AddObject(w.id, {Position(w, 0), {}, Vec3::One()});
            world.AddCollider(w.id, ColliderDef::Capsule({}, 0.3f, 1.8f));
            if (walkerTriggers) world.AddCollider(w.id, ColliderDef::Sphere({}, 0.6f, true));
            world.AddRigidBody(w.id, RigidBodyDef::Kinematic());
            walkers.push_back(w);
        }
        for (int i = 0; i < itemCount; ++i) {
            world.AddObject(id, {{-15 + 30 * u(rng), 0.5f + 3 * u(rng), -10 + 20 * u(rng)}, {}, Vec3::One()});
            world.AddCollider(id, ColliderDef::Box({}, {0.3f, 0.1f, 0.6f}));
            world.AddRigidBody(id++, RigidBodyDef::Dynamic({u(rng) * 2 - 1, 4 * u(rng), u(rng) * 2 - 1}));
        }
        // 50 steps of 0.02 s make one simulated second. Their event counts are dropped, so the
        // burst of first overlaps does not reach the reported figures.
        for (int i = 0; i < 50; ++i) StepOnce();  // settle into a steady state of overlaps
    }

    static Vec3 Position(const Walker& w, float t) {
        // Dividing by the radius turns metres per second into radians per second. At radius 2 and
        // speed 1, a step of 0.02 s turns 0.01 rad, which is 0.02 m along the circle.
        float a = w.phase + w.speed * t / w.radius;
        return {w.centre.x + w.radius * std::cos(a), w.centre.y, w.centre.z + w.radius * std::sin(a)};
    }

    // Poses must be set before Step so that it works with the walkers' new places. Taking the
    // events after every step keeps the returned count to that step alone and stops them piling
    // up.
    std::size_t StepOnce() {
        time += kDt;
        for (const Walker& w : walkers) world.SetPose(w.id, {Position(w, time), {}, Vec3::One()});
        world.Step(kDt);
        return world.TakeTriggerEvents().size();
    }
};

void Report(benchmark::State& state, const Scene& scene, std::size_t events, std::int64_t steps) {
    state.counters["events/step"] =
        static_cast<double>(events) / static_cast<double>(std::max<std::int64_t>(steps, 1));
    state.counters["overlaps"] = static_cast<double>(scene.world.triggerOverlapCount());
    // The scene adds 401 colliders by default (floor, 300 zones, 100 capsules), 501 when walkers
    // carry triggers and 431 with 30 items.
    state.counters["colliders"] = static_cast<double>(scene.world.colliderCount());
}

void BM_Step_300StaticTriggers_100KinematicWalkers(benchmark::State& state) {
    Scene scene;
    std::size_t events = 0;
    for (auto _ : state) events += scene.StepOnce();
    Report(state, scene, events, state.iterations());
}
BENCHMARK(BM_Step_300StaticTriggers_100KinematicWalkers)->Unit(benchmark::kMicrosecond);

void BM_Step_WalkersCarryTriggersToo(benchmark::State& state) {
    Scene scene(0, true);
    std::size_t events = 0;
    for (auto _ : state) events += scene.StepOnce();
    Report(state, scene, events, state.iterations());
}
BENCHMARK(BM_Step_WalkersCarryTriggersToo)->Unit(benchmark::kMicrosecond);

void BM_Step_With30DynamicItems(benchmark::State& state) {
    Scene scene(30);
    std::size_t events = 0;
    for (auto _ : state) events += scene.StepOnce();
    Report(state, scene, events, state.iterations());
}
BENCHMARK(BM_Step_With30DynamicItems)->Unit(benchmark::kMicrosecond);

void BM_Raycast_DownOntoTheFloor(benchmark::State& state) {
    Scene scene;
    float x = -19;
    for (auto _ : state) {
        auto hit = scene.world.Raycast({x, 10, 0.3f}, {0, -1, 0}, 20, ~0u);
        benchmark::DoNotOptimize(hit);
        // Moves the ray 0.37 m along x each time and starts again at -19 once past 19, so the
        // queries spread over about a hundred places instead of repeating one.
        x = x > 19 ? -19 : x + 0.37f;
    }
}
BENCHMARK(BM_Raycast_DownOntoTheFloor)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphere_AroundAWalker(benchmark::State& state) {
    Scene scene;
    std::size_t i = 0;
    for (auto _ : state) {
        const Walker& w = scene.walkers[i++ % scene.walkers.size()];
        // scene.time is the time of the last StepOnce, so Position gives the very place where the
        // walker's body was last put.
        auto hits =
            scene.world.OverlapSphere(Scene::Position(w, scene.time), 1.0f, kAllLayers, QueryTriggers::Hit);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_OverlapSphere_AroundAWalker)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
