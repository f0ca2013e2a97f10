// The cost of a frame with many idle behaviours against the cost of just calling them.
//
// BM_VirtualCallFloor        10,000 plain virtual calls through a vector of base pointers
// BM_ComponentCallFloor      the same through the engine's own components, without the engine
// BM_Tick<Idle>              Engine::Tick with 10,000 components that override only Update
// BM_Tick<IdleEverywhere>    the same with FixedUpdate and LateUpdate overridden too
// BM_TickEmptyScene          what a frame costs outside the component passes
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "IdleComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace corebench {
namespace {

constexpr int kComponents = 10000;
constexpr double kFrame = 1.0 / 60;

void BM_VirtualCallFloor(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> owned;
    std::vector<PlainBase*> objects;
    for (int i = 0; i < kComponents; ++i) {
        owned.push_back(std::make_unique<PlainIdle>());
        objects.push_back(owned.back().get());
    }
    for (auto _ : state) {
        for (PlainBase* o : objects) o->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_VirtualCallFloor);

template <class T>
std::vector<engine::Component*> BuildScene() {
    engine::Engine& e = engine::Engine::Get();
    e.Reset();
    std::vector<engine::Component*> out;
    for (int i = 0; i < kComponents; ++i)
        out.push_back(engine::GameObject::Create("idle")->AddComponent<T>());
    e.Tick(kFrame);  // everything starts
    return out;
}

void BM_ComponentCallFloor(benchmark::State& state) {
    std::vector<engine::Component*> components = BuildScene<Idle>();
    for (auto _ : state) {
        for (engine::Component* c : components) c->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
    engine::Engine::Get().Reset();
}
BENCHMARK(BM_ComponentCallFloor);

template <class T>
void BM_Tick(benchmark::State& state) {
    BuildScene<T>();
    engine::Engine& e = engine::Engine::Get();
    for (auto _ : state) e.Tick(kFrame);
    state.SetItemsProcessed(state.iterations() * kComponents);
    engine::Engine::Get().Reset();
}
BENCHMARK(BM_Tick<Idle>);
BENCHMARK(BM_Tick<IdleEverywhere>);

void BM_TickEmptyScene(benchmark::State& state) {
    engine::Engine& e = engine::Engine::Get();
    e.Reset();
    for (auto _ : state) e.Tick(kFrame);
}
BENCHMARK(BM_TickEmptyScene);

}  // namespace
}  // namespace corebench

BENCHMARK_MAIN();
