#pragma once
// The level scene's manager: device settings, which level layout shows, the play-enabled flag,
// the coalesced rebake of the walkable area, level finish and fail, and a few helpers other
// components share (the cash template, price labels, the pop-in).
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "services/game/Singleton.h"

namespace engine {
class NavMeshSurface;
class Text;
class Transform;
}  // namespace engine

namespace game {

class Worker;

class GameManager final : public engine::Component, public Singleton<GameManager> {
    MANSION_COMPONENT(GameManager, engine::Component)

public:
    // The largest finite float: no rebake pending.
    static constexpr float kNoRebakePending = engine::kMaxFloat;
    static constexpr float kRebakeDelay = 0.1f;          // [seconds] after the last request
    static constexpr float kNavMeshSampleRadius = 0.1f;  // [units] for CheckPointOnNavMesh
    static constexpr float kGravityFactor = 2.0f;        // scene gravity / engine default

    static void Describe(engine::ComponentType& t);
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    void OnGameStarted();
    void OnGameFinished();  // next level: Level + 1, then the scene again
    void OnGameFailed();    // the same level again

    static void UpdateNavMeshRequest();
    engine::Routine UpdateNavMesh();
    bool CheckPointOnNavMesh(engine::Vec3 pointPosition) const;

    // "$" and the price rounded half to even; a missing or destroyed label is left alone.
    static void UpdatePriceText(engine::Ref<engine::Text> _textMesh, float _price);
    // The pop-in; it runs on whichever component the caller starts it on.
    static engine::Routine DoScale(engine::Ref<engine::Transform> _transform);

    // Scene fields.
    engine::Ref<engine::GameObject> collectableMoney;  // the cash item template
    engine::Ref<engine::Transform> MoneyTarget;        // kept for the scene; nothing reads it
    engine::Ref<engine::NavMeshSurface> navMesh;
    std::int32_t score = 0;
    std::int32_t coin = 0;
    std::int32_t diamond = 0;
    std::vector<engine::Ref<engine::GameObject>> levels;  // one root per level layout; at least one
    float agentSpeed = 3.5f;                              // customers' walking speed [units/second]

    // Run-time state.
    bool gameState = false;                    // play enabled: income, movement, paying and cash machines
    std::vector<engine::Ref<Worker>> workers;  // every worker adds itself on its first frame

    // Class-wide; survives scene reloads. [seconds] until the next rebake.
    static inline float navMeshBakeTimer = kNoRebakePending;
    // Rebakes run so far in this process (the dump and the tests read it).
    static inline std::int64_t rebakeCount = 0;
};

}  // namespace game
