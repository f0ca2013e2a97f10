#pragma once
// A particle effect: simple simulated points the host draws as small tinted quads.
//
// Particles live in world space: once emitted they stay where they flew, whatever the emitter
// does afterwards. Live systems are advanced once per frame in the engine's AfterUpdate phase,
// on the game clock. Each cycle of `duration` seconds emits `burstCount` particles at its start
// and `rateOverTime` per second; a looping system starts the next cycle at once, a one-shot
// one stops emitting and finishes when its last particle has died. A stopped system finishes
// the same way. On finishing, `stopAction` runs: nothing, deactivate the object, or destroy it.
//
// With playOnAwake a system starts playing at the first particle step after it becomes live
// (so code that adds one may still turn the flag off). Deactivating the object or disabling
// the component stops the system and drops its particles; it plays again, with playOnAwake,
// after its next activation.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

enum class ParticleStopAction : std::uint8_t { None, Disable, Destroy };

inline std::span<const char* const> EnumNames(ParticleStopAction*) {
    static constexpr std::array<const char*, 3> kNames{"None", "Disable", "Destroy"};
    return kNames;
}

struct Particle {
    Vec3 position;  // world [units]
    Vec3 velocity;  // [units / second]
    Color color;
    float size = 1;      // [units]
    float age = 0;       // [seconds]
    float lifetime = 1;  // [seconds]
};

class ParticleSystem final : public Component {
    MANSION_COMPONENT(ParticleSystem, Component)

public:
    static void Describe(ComponentType& t);
    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Play and Stop act on the child systems too unless told otherwise, so an effect made of
    // several systems starts and stops as one. Play on a playing system changes nothing.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);   // stops emitting; live particles fly on and die
    void Clear(bool withChildren = true);  // drops the live particles
    // Unparents the effect (keeping its world placement) and destroys its object once every
    // system in it has finished, so an effect can outlive the object it was played on. An
    // effect that is not playing goes at the next particle step. Destroying a system of it
    // early does not keep the rest standing: the object goes once the others are quiet too.
    void Detach();

    // From Play until Stop, or until a one-shot cycle has ended and its last particle died.
    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const { return emitting_; }
    // Playing, or particles still in flight.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    std::size_t particleCount() const { return particles_.size(); }
    std::span<const Particle> particles() const { return particles_; }
    float time() const { return time_; }  // into the current cycle [seconds]

    // One step of `dt` game seconds; the frame's particle phase calls it for live systems.
    void Simulate(float dt);

    float duration = 5.0f;  // [seconds] of one emission cycle, > 0
    bool looping = true;
    bool playOnAwake = true;
    float startLifetime = 5.0f;  // [seconds]
    float startSpeed = 5.0f;     // [units / second]
    float startSize = 1.0f;      // [units]
    Color startColor;
    float gravityModifier = 0.0f;  // times the world's gravity
    float rateOverTime = 10.0f;    // [particles / second]
    int burstCount = 0;            // emitted at the start of each cycle
    float coneAngle = 25.0f;       // [degrees] around the object's up axis; 180 sprays all ways
    int maxParticles = 1000;
    ParticleStopAction stopAction = ParticleStopAction::None;
    int randomSeed = 0;  // 0: seeded from the system's identity, which repeats run to run

private:
    void PlaySelf();
    void StopSelf();
    void Emit(int count);
    float NextRandom();  // uniform in [0, 1)
    void Finish();
    // Destroys the detached effect's object unless a system in it, `leaving` aside, is alive.
    void RemoveDetachedIfQuiet(const ParticleSystem* leaving);
    // True when a step would change nothing: not emitting, no particles, nothing owed.
    bool Idle() const { return !awakePlayPending_ && !emitting_ && !finishPending_ && particles_.empty(); }
    void MarkBusy();
    static void SimulateBusy();  // the frame's particle phase

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    bool cycleStartPending_ = false;
    bool finishPending_ = false;     // the stop action is owed once the system goes quiet
    bool awakePlayPending_ = false;  // became live; playOnAwake is looked at on the next step
    float time_ = 0;
    float emitDebt_ = 0;  // fraction of a particle owed by the rate
    // The object of the detached effect this system is part of; every system in it has it.
    Ref<GameObject> detachedRoot_;
    std::uint32_t rng_ = 1;
    bool seeded_ = false;
    // Only systems with something to do are stepped (most effects sit idle all game); they are
    // stepped in the order they became live, as the live list has them.
    std::uint64_t liveSerial_ = 0;
    bool busy_ = false;
};

}  // namespace engine
