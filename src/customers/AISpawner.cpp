/*
 * Places customers and ties each one to a numbered preference key. Awake handles the scene's spawn
 * points and the overload without arguments serves later requests; both look up a start position
 * with SavedOr and pass it to SpawnCustomer(Vec3), which creates the customer. AIIndex is the
 * shared state: the lookup reads it first, and only the creating call advances it, so place and
 * key belong to the same number.
 */
#include "customers/AISpawner.h"

#include "customers/AIController.h"
#include "customers/SavedPosition.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Port.h"

namespace game {

using engine::Vec3;

void AISpawner::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "AISpawnPoint", AISpawnPoint);
    engine::Field(v, "CustomerPrefab", CustomerPrefab);
    engine::Field(v, "AIIndex", AIIndex);
    std::int32_t walkPoints = static_cast<std::int32_t>(Points.size());
    engine::State(v, "walkPoints", walkPoints);
}

std::string AISpawner::CustomerKey(std::int32_t index) { return kKeyPrefix + std::to_string(index); }

// The pair's second number is the world z: a parsed (3.5, -2) becomes {3.5, 1, -2}.
Vec3 AISpawner::SavedOr(const std::string& key, Vec3 unsaved) const {
    if (!engine::PlayerPrefs::HasKey(key)) return unsaved;
    std::string text = engine::PlayerPrefs::GetString(key, "0|0");
    if (std::optional<engine::Vec2> p = ParseSavedPosition(text)) return {p->x, kSpawnHeight, p->y};
    engine::Log::Warning("AISpawner: the saved position '" + text + "' under '" + key +
                         "' is not a place (two numbers around '|'); the customer starts at the spawner");
    return transform().position();
}

void AISpawner::Awake() {
    // A spawner that fails to register leaves the existing walk points alone and creates nobody.
    if (!RegisterInstance(*this)) return;
    Port<CustomerSpawner>::Bind(*this, *this);
    Points.clear();
    for (std::size_t i = 0; i < AISpawnPoint.size(); ++i) {
        const engine::Transform* point = AISpawnPoint[i].get();
        if (point == nullptr) {
            engine::Log::Error("AISpawner '" + gameObject().Path() + "': spawn point " + std::to_string(i) +
                               " is missing; no customer there");
            // Skipping here leaves AIIndex as it was: starting from 0 with the second of three
            // points missing, the third gets AI_1.
            continue;
        }
        Vec3 p = point->position();
        SpawnCustomer(SavedOr(CustomerKey(AIIndex), {p.x, kSpawnHeight, p.z}));
    }
}

void AISpawner::SpawnCustomer(Vec3 position) {
    std::string key = CustomerKey(AIIndex);
    // The number is used up even when no customer can be made, so later customers keep theirs.
    ++AIIndex;
    if (CustomerPrefab.empty()) {
        engine::Log::Error("AISpawner '" + gameObject().Path() + "': no customer templates; '" + key +
                           "' not created");
        return;
    }
    const engine::GameObject* prefab =
        CustomerPrefab[engine::Random::Range(0, static_cast<int>(CustomerPrefab.size()))].get();
    if (prefab == nullptr) {
        engine::Log::Error("AISpawner '" + gameObject().Path() + "': a customer template is missing; '" +
                           key + "' not created");
        return;
    }
    // The key can only be set on the finished copy; a copy without an Actor stays in the scene
    // without one.
    engine::GameObject* customer = engine::Instantiate(*prefab, position, engine::Quat::Identity());
    if (Actor* actor = customer->GetComponent<Actor>()) actor->AIActorId = key;
    else engine::Log::Error("AISpawner: the template '" + prefab->name() + "' has no customer component");
}

void AISpawner::SpawnCustomer() {
    // With nothing saved, the spawner's own height is used, not kSpawnHeight.
    SpawnCustomer(SavedOr(CustomerKey(AIIndex), transform().position()));
}

}  // namespace game
