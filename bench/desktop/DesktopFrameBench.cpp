// Frame time of the desktop game at 1280 x 720, split into the game update (Engine::Tick
// without the drawing in its render phase) and rendering (scene, interface, ImGui pass, waited
// for with glFinish). The scene: the showroom plus a lounge of furniture, N walking characters
// with animators, price labels over the furniture, sparkle effects, added to the game's level
// scene (and a camera when the level has none yet). Run under xvfb-run; Mesa's
// llvmpipe is the renderer there.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "DesktopApp.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

namespace fs = std::filesystem;

// A guest strolling round a circle, with its animator's "Speed" set as the game's actors do.
class Stroller final : public engine::Component {
    MANSION_COMPONENT(Stroller, engine::Component)

public:
    void Update() override {
        // Distance walked divided by the radius is the turn in radians, which keeps the walking
        // speed the same on every circle. At speed 2.5 and radius 2 that is 1.25 radians a second,
        // a lap in about 5 seconds. The radius must not be 0.
        angle += engine::Time::deltaTime() * speed / radius;
        engine::Vec3 p{center.x + std::cos(angle) * radius, 0.9f, center.z + std::sin(angle) * radius};
        transform().SetPosition(p);
        // The derivative of (cos, sin) is (-sin, cos), so the guest faces along the circle in the
        // direction it walks.
        transform().SetRotation(engine::Quat::LookRotation({-std::sin(angle), 0, std::cos(angle)}));
        if (auto* a = GetComponent<engine::Animator>()) a->SetFloat("Speed", speed);
    }
    engine::Vec3 center;
    float radius = 2, angle = 0, speed = 2.5f;
};

void AddMesh(engine::GameObject& o, engine::PrimitiveShape shape,
             std::shared_ptr<engine::Material> material) {
    auto* r = o.AddComponent<engine::MeshRenderer>();
    r->shape = shape;
    engine::AssetRef<engine::Material> ref;
    ref.SetAsset(std::move(material));
    r->SetMaterials({ref});
}

// Returns a new material on each call; objects share one only when they are handed the same
// pointer, as the furniture is.
std::shared_ptr<engine::Material> Colour(float r, float g, float b) {
    auto m = std::make_shared<engine::Material>();
    m->color = {r, g, b, 1};
    return m;
}

// Adds to the scene that is already loaded, so it has to run after the app has started; otherwise
// the test for a main camera would not see the level's own.
void BuildLounge(int characters) {
    if (engine::Camera::main() == nullptr) {
        engine::GameObject* cam = engine::GameObject::Create("Bench Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 14, -16});
        cam->transform().SetRotation(engine::Quat::Euler(45, 0, 0));
        cam->AddComponent<engine::Camera>()->backgroundColor = {0.23f, 0.1f, 0.13f, 1};
    }
    engine::GameObject* floor = engine::GameObject::Create("Bench Floor");
    floor->transform().SetLocalScale({3.2f, 1, 3.2f});
    AddMesh(*floor, engine::PrimitiveShape::Plane, Colour(0.54f, 0.35f, 0.24f));
    auto velvet = Colour(0.55f, 0.15f, 0.25f), gold = Colour(0.83f, 0.63f, 0.3f),
         wood = Colour(0.35f, 0.2f, 0.12f);
    // 300 pieces of furniture on a 30 x 30 m floor, a price label over every third one.
    for (int i = 0; i < 300; ++i) {
        // Twenty pieces to a row and fifteen rows, 1.5 apart: x runs from -14 to 14.5 and z from
        // -6 to 15.
        float x = static_cast<float>(i % 20) * 1.5f - 14, z = static_cast<float>(i / 20) * 1.5f - 6;
        engine::GameObject* o = engine::GameObject::Create("Furniture " + std::to_string(i));
        o->transform().SetPosition({x, 0.4f, z});
        o->transform().SetLocalScale({0.8f, 0.8f, 0.8f});
        // Every third piece is a cylinder. Even ones are velvet, odd multiples of three gold and
        // the others wood: 0 is a velvet cylinder, 1 a wood cube, 3 a gold cylinder. In all 150
        // are velvet, 50 gold and 100 wood.
        AddMesh(*o, i % 3 == 0 ? engine::PrimitiveShape::Cylinder : engine::PrimitiveShape::Cube,
                i % 2 == 0 ? velvet : (i % 3 == 0 ? gold : wood));
        if (i % 3 == 0) {
            engine::GameObject* label = engine::GameObject::Create("Price", &o->transform());
            label->transform().SetLocalPosition({0, 1.5f, 0});
            // Tilted nearly as far as the bench camera's 45 degrees, so the text faces it.
            label->transform().SetRotation(engine::Quat::Euler(47, 0, 0));
            label->AddComponent<engine::RectTransform>()->sizeDelta = {200, 60};
            auto* t = label->AddComponent<engine::Text>();
            // The price follows the index: $50 on piece 0, $200 on piece 3 and $14900 on piece
            // 297, so no two labels show the same text.
            t->SetText("<color=#FFD27A>$</color>" + std::to_string(50 * (i + 1)));
            t->SetFontSize(40);
        }
    }
    auto controller = engine::AssetDatabase::Load<engine::AnimatorController>("animators/Character");
    for (int i = 0; i < characters; ++i) {
        engine::GameObject* o = engine::GameObject::Create("Guest " + std::to_string(i));
        o->SetTag("Customer");
        o->transform().SetLocalScale({0.45f, 0.85f, 0.45f});
        // Each guest has a material of its own with a slightly different red, so guests do not
        // share one as the furniture does. Red reaches 0.794 for guest 99 and would pass 1 from
        // guest 134 on.
        AddMesh(*o, engine::PrimitiveShape::Capsule,
                Colour(0.2f + 0.006f * static_cast<float>(i), 0.4f, 0.5f));
        auto* a = o->AddComponent<engine::Animator>();
        // Without the asset the guests still stroll, but their animators have no controller to
        // run.
        if (controller) a->SetController(controller);
        auto* s = o->AddComponent<Stroller>();
        // Ten circles to a row, 3 apart in x and 2.5 in z, with radii cycling through 1, 1.3, 1.6
        // and 1.9. Starting angles one radian apart keep neighbours out of step.
        s->center = {static_cast<float>(i % 10) * 3 - 14, 0, static_cast<float>(i / 10) * 2.5f - 6};
        s->radius = 1 + static_cast<float>(i % 4) * 0.3f;
        s->angle = static_cast<float>(i);
    }
    for (int i = 0; i < 10; ++i) {
        engine::GameObject* o = engine::GameObject::Create("Sparkles " + std::to_string(i));
        o->transform().SetPosition({static_cast<float>(i) * 3 - 14, 1.5f, 4});
        auto* p = o->AddComponent<engine::ParticleSystem>();
        // 30 particles a second living 1.2 seconds settle at about 36 per system, some 360 over
        // the ten.
        p->rateOverTime = 30;
        p->startLifetime = 1.2f;
        p->startSize = 0.2f;
        p->startSpeed = 2;
        p->startColor = {1, 0.8f, 0.45f, 1};
    }
}

void BM_DesktopFrame(benchmark::State& state) {
    if (!desktop::Window::HasDisplay()) {
        state.SkipWithError("no display (run under xvfb-run -s \"-screen 0 1280x720x24\")");
        return;
    }
    engine::TypeRegistry::RegisterAll<Stroller>();
    // Preferences and user data go to a folder under the temporary directory, which keeps the
    // benchmark away from a player's own.
    fs::path dir = fs::temp_directory_path() / "mansion-desktop-bench";
    fs::create_directories(dir);
    desktop::DesktopOptions o;
    o.contentDir = MANSION_BENCH_CONTENT_DIR;
    o.scene = "level";
    o.prefsPath = (dir / "prefs.db").string();
    o.userDataFolder = dir.string();
    o.mute = true;
    desktop::DesktopApp app(o);
    std::string error;
    if (!app.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Makes each frame wait for its drawing to finish, so that the render time covers the drawing
    // itself and not just the issuing of commands.
    app.SetFinishEachFrame(true);
    BuildLounge(static_cast<int>(state.range(0)));
    for (int i = 0; i < 30; ++i) app.Frame(desktop::kFixedFrame);  // warm caches and particle counts

    double update = 0, render = 0, scene = 0;
    for (auto _ : state) {
        app.Frame(desktop::kFixedFrame);
        // The stats describe the latest frame, so they are summed here and divided by the
        // iteration count below.
        update += app.stats().updateMs;
        render += app.stats().renderMs;
        scene += app.stats().sceneMs;
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["update_ms"] = update / n;
    state.counters["render_ms"] = render / n;
    state.counters["scene_ms"] = scene / n;  // of render_ms: the 3D scene; the rest is the interface
    // The counts are those of the last frame only, not averages.
    state.counters["draw_calls"] = app.stats().counts.drawCalls;
    state.counters["characters"] = app.stats().counts.characters;
    state.counters["meshes"] = app.stats().counts.meshes;
}

// Wall time decides the length of the run and the reported time, since CPU time of this thread
// would leave out waiting and work done on other threads.
BENCHMARK(BM_DesktopFrame)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
