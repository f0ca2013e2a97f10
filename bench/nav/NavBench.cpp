// Walkable-surface costs on a 40 x 40 m floor with 60 box obstacles (seeded, a third of them
// turned): full bake, rebake after one obstacle moved, 200 agents walking.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavWorld.h"

namespace {

using namespace engine;

// Times full bakes, rebakes, crowd updates and path searches on one generated level. Each
// benchmark builds its own Scene, whose constructor adds the floor and boxes but does not bake
// them, so code that samples, walks or searches the surface calls BakeAll first. The random
// generator lives in the scene with a fixed seed and runs on from the layout to the sample points
// and obstacle picks, so adding or dropping one draw shifts everything drawn after it. Scene
// setup, obstacle picks and new goals stay outside the timed part.
constexpr float kHalfFloor = 20.0f;  // [Units: m]
constexpr int kObstacles = 60;
constexpr int kAgents = 200;
constexpr float kFrame = 1.0f / 60.0f;  // [Units: s]

struct Scene {
    NavWorld world;
    std::vector<NavSourceId> obstacles;
    std::vector<NavBox> boxes;
    std::mt19937 rng{12345};

    explicit Scene(int bakeThreads = 0) {
        NavSettings settings;
        settings.bakeThreads = bakeThreads;
        world.SetSettings(settings);
        NavBox floor;
        // A half height of 0.1 around y = -0.1 puts the top of the floor at y = 0, where the
        // obstacles stand and points are sampled.
        floor.halfExtents = {kHalfFloor, 0.1f, kHalfFloor};
        floor.center = {0, -0.1f, 0};
        world.AddSource(floor);
        // Centres stay within 18 m of the middle. The largest box reaches about 1.7 m from its
        // centre to a corner (1.2 on both axes), so even a turned one stays on the floor.
        std::uniform_real_distribution<float> pos(-kHalfFloor + 2, kHalfFloor - 2), half(0.3f, 1.2f),
            height(0.25f, 0.75f), yaw(0, 90);
        for (int i = 0; i < kObstacles; ++i) {
            NavBox b;
            b.kind = NavSourceKind::Obstacle;
            b.halfExtents = {half(rng), height(rng), half(rng)};
            b.center = {pos(rng), b.halfExtents.y, pos(rng)};
            if (i % 3 == 0) b.rotation = Quat::Euler(0, yaw(rng), 0);
            boxes.push_back(b);
            // boxes[i] and obstacles[i] describe the same obstacle; the rebake benchmark relies on
            // the shared index.
            obstacles.push_back(world.AddSource(b));
        }
    }
    // Draws points up to 19 m from the middle until one lies on the walkable surface, so points
    // inside obstacles are rejected. The loop has no other way out, so the world must be baked
    // before the call.
    Vec3 RandomSurfacePoint() {
        std::uniform_real_distribution<float> pos(-kHalfFloor + 1, kHalfFloor - 1);
        NavPoint p;
        for (;;)
            if (world.SamplePosition({pos(rng), 0, pos(rng)}, 0.1f, p)) return p.position;
    }
};

// Argument: bake threads (1 = on the calling thread only, 0 = the default: hardware, up to 8).
void BM_FullBake(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!scene.world.BakeAll()) state.SkipWithError("bake failed");
    }
    state.counters["tiles"] = scene.world.lastBake().tilesInMesh;
}
// Wall time is what counts here: by default the library goes by the CPU time of the benchmark's
// own thread, which would leave out work done on other bake threads.
BENCHMARK(BM_FullBake)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RebakeAfterOneObstacleMoved(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    scene.world.BakeAll();
    std::uniform_int_distribution<int> pick(0, kObstacles - 1);
    double tiles = 0;
    int bakes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // One crate pushed 1.5 m aside; the next iteration may push another.
        int i = pick(scene.rng);
        NavBox b = scene.boxes[static_cast<size_t>(i)];
        // The direction alternates with the count of bakes: +1.5 m on bake 0, -1.5 m on bake 1,
        // whichever obstacle is picked.
        b.center.x += (bakes % 2 == 0) ? 1.5f : -1.5f;
        // Stored back so that a later pick of this obstacle starts from where it now stands.
        scene.boxes[static_cast<size_t>(i)] = b;
        state.ResumeTiming();
        scene.world.UpdateSource(scene.obstacles[static_cast<size_t>(i)], b);
        if (!scene.world.Rebake()) state.SkipWithError("rebake failed");
        // Summed over the run, so that tilesRebuilt below is the mean per rebake and not the
        // figure of the last one.
        tiles += scene.world.lastBake().tilesBuilt;
        ++bakes;
    }
    state.counters["tilesRebuilt"] = tiles / bakes;
    state.counters["tilesInMesh"] = scene.world.lastBake().tilesInMesh;
}
BENCHMARK(BM_RebakeAfterOneObstacleMoved)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// 200 agents walking between random points; arrivals get a new goal (planned within the
// per-update budget, so the measured frames include steady re-planning).
void CrowdFrames(benchmark::State& state, bool readRemaining) {
    Scene scene;
    scene.world.BakeAll();
    NavCrowd crowd(scene.world);
    std::vector<NavAgentId> agents;
    for (int i = 0; i < kAgents; ++i) {
        agents.push_back(crowd.AddAgent(scene.RandomSurfacePoint()));
        crowd.SetDestination(agents.back(), scene.RandomSurfacePoint());
    }
    // One simulated second (60 frames of 1/60 s) runs untimed, so the start-up of the crowd weighs
    // less on the measured frames.
    for (int i = 0; i < 60; ++i) crowd.Update(kFrame);
    int frame = 0;
    for (auto _ : state) {
        crowd.Update(kFrame);
        if (readRemaining) {
            float sum = 0;
            for (NavAgentId a : agents) sum += crowd.RemainingDistance(a);
            // Keeps the compiler from dropping the sum, and with it the calls being measured.
            benchmark::DoNotOptimize(sum);
        }
        if (++frame % 30 == 0) {
            state.PauseTiming();
            // Runs every 30 frames, half a simulated second. Agents whose path is still pending
            // are skipped, so a goal is not replaced before it has been planned.
            for (NavAgentId a : agents)
                if (!crowd.PathPending(a) && crowd.RemainingDistance(a) < 0.5f)
                    crowd.SetDestination(a, scene.RandomSurfacePoint());
            state.ResumeTiming();
        }
    }
    state.counters["agents"] = kAgents;
}
void BM_Crowd200Update(benchmark::State& state) { CrowdFrames(state, false); }
void BM_Crowd200UpdateAndRemainingDistance(benchmark::State& state) { CrowdFrames(state, true); }
BENCHMARK(BM_Crowd200Update)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Crowd200UpdateAndRemainingDistance)->Unit(benchmark::kMicrosecond);

// One path search across the floor, for sizing the per-update plan budget.
void BM_FindPathAcrossTheFloor(benchmark::State& state) {
    Scene scene;
    scene.world.BakeAll();
    std::vector<std::pair<Vec3, Vec3>> pairs;
    for (int i = 0; i < 64; ++i) pairs.emplace_back(scene.RandomSurfacePoint(), scene.RandomSurfacePoint());
    std::vector<Vec3> corners;
    size_t i = 0;
    for (auto _ : state) {
        // Cycles through the 64 pairs drawn beforehand, so sampling points costs nothing inside
        // the timed loop.
        auto& [a, b] = pairs[i++ % pairs.size()];
        benchmark::DoNotOptimize(scene.world.FindPath(a, b, corners));
    }
}
BENCHMARK(BM_FindPathAcrossTheFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
