/*
 * Runs particle systems through whole frames and checks emission, motion, stopping, looping,
 * detaching and how an effect ends. A fixture helper builds a one-shot burst that waits for Play,
 * while the tests of continuous emission add a default component, which loops and plays on awake.
 * Frames moves time on, 60 frames to a second, and new particles appear in that step, so counts
 * are read after at least one frame. Objects expected to vanish are watched through a Ref, because
 * the raw pointers dangle once they are gone. Later tests cover waking idle systems, finishing
 * order and random seeds.
 */
#include "engine/render/ParticleSystem.h"

#include <functional>

#include "RenderTestSupport.h"
#include "engine/core/Random.h"

namespace engine::testing {
namespace {

// Notes when its object is deactivated, to see in which order effects that disable their objects
// finish.
class DisableNote final : public Component {
    MANSION_COMPONENT(DisableNote, Component)

public:
    void OnDisable() override { Notes().push_back(gameObject().name()); }
    static std::vector<std::string>& Notes() {
        // One list serves the whole process, so a test that reads it has to clear it first.
        static std::vector<std::string> notes;
        return notes;
    }
};

class ParticleSystemTest : public RenderTest {
protected:
    // A one-shot burst: `count` particles at the start, none after.
    static ParticleSystem* MakeBurst(const char* name, int count, float lifetime,
                                     Transform* parent = nullptr) {
        GameObject* o = GameObject::Create(name, parent);
        auto* p = o->AddComponent<ParticleSystem>();
        // Cleared before any frame runs; left on, the burst could start without Play and upset
        // tests that count frames from that call.
        p->playOnAwake = false;
        p->looping = false;
        p->duration = 0.5f;
        // With no steady rate the burst is the sole source, so a cycle yields exactly `count`
        // particles.
        p->rateOverTime = 0;
        p->burstCount = count;
        p->startLifetime = lifetime;
        return p;
    }
};

TEST_F(ParticleSystemTest, OneShotBurstPlaysUntilItsLastParticleDies) {
    ParticleSystem* p = MakeBurst("Confetti", 12, 1.0f);
    Frames(3);
    EXPECT_EQ(p->particleCount(), 0u) << "nothing before Play";
    p->Play();
    EXPECT_TRUE(p->IsPlaying());
    Frames(1);
    EXPECT_EQ(p->particleCount(), 12u);
    Frames(40);  // past the 0.5 s cycle: emission is over, particles still fly
    // 41 frames is about 0.68 s, between the 0.5 s cycle and the 1 s lifetime, the stretch in
    // which a system plays without emitting.
    EXPECT_FALSE(p->IsEmitting());
    EXPECT_TRUE(p->IsPlaying());
    EXPECT_EQ(p->particleCount(), 12u);
    Frames(25);  // past the 1 s lifetime
    EXPECT_EQ(p->particleCount(), 0u);
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_FALSE(p->IsAlive());
}

TEST_F(ParticleSystemTest, ParticlesFlyFromTheEmitterInWorldSpace) {
    ParticleSystem* p = MakeBurst("Puff", 1, 10.0f);
    p->transform().SetPosition({2, 0, 0});
    p->coneAngle = 0;  // straight up
    p->startSpeed = 3;
    p->Play();
    Frames(1);
    p->transform().SetPosition({50, 0, 0});  // the emitter moves away; the particle does not follow
    Frames(60);
    ASSERT_EQ(p->particleCount(), 1u);
    // 60 frames at speed 3 climb 3 units. The tolerance is just over one frame of travel (0.05),
    // so it does not matter whether the particle moves in the frame that emits it.
    ExpectNear(p->particles()[0].position, {2, 3.0f, 0}, 0.06f);

    ParticleSystem* g = MakeBurst("Drop", 1, 10.0f);
    g->startSpeed = 0;
    g->gravityModifier = 1;
    g->Play();
    Frames(61);  // the first frame emits; then one second of fall
    ASSERT_EQ(g->particleCount(), 1u);
    // Stepwise integration can miss the exact fall by half a frame of travel at the final speed,
    // 9.81 / 120 or about 0.08, which the tolerance covers.
    EXPECT_NEAR(g->particles()[0].position.y, -0.5f * 9.81f, 0.1f);
}

TEST_F(ParticleSystemTest, StopEndsEmissionAtOnceAndLetsParticlesLiveOut) {
    GameObject* o = GameObject::Create("Trail");
    auto* p = o->AddComponent<ParticleSystem>();  // looping, plays on awake
    p->startLifetime = 0.5f;
    p->rateOverTime = 60;
    Frames(30);
    EXPECT_TRUE(p->IsPlaying());
    std::size_t live = p->particleCount();
    // A rate of 60 adds about one particle a frame, and none is older than 0.5 s yet, so about 30
    // are live; 25 leaves slack for the start.
    EXPECT_GE(live, 25u);
    p->Stop();
    // Stop ends the playing state at once, unlike a burst that runs out by itself, which keeps
    // playing until its last particle dies. IsAlive still covers the particles left.
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_TRUE(p->IsAlive());
    Frames(1);
    EXPECT_LE(p->particleCount(), live) << "no new particles after Stop";
    // 32 frames since Stop outlast the 30 frames that the youngest particle can live.
    Frames(31);
    EXPECT_EQ(p->particleCount(), 0u);
    EXPECT_FALSE(p->IsAlive());
    p->Play();
    EXPECT_TRUE(p->IsPlaying()) << "a stopped system plays again";
}

TEST_F(ParticleSystemTest, LoopingCyclesRepeatTheirBurst) {
    ParticleSystem* p = MakeBurst("Sparkle", 5, 10.0f);
    p->looping = true;
    p->Play();
    Frames(1);
    EXPECT_EQ(p->particleCount(), 5u);
    Frames(30);  // 0.5 s cycles: one more cycle started
    // The first five live 10 s, so the second cycle's burst adds to them: 5 + 5.
    EXPECT_EQ(p->particleCount(), 10u);
    p->Clear();
    EXPECT_EQ(p->particleCount(), 0u);
    EXPECT_TRUE(p->IsPlaying());
}

TEST_F(ParticleSystemTest, PlayAndStopReachChildSystemsUnlessToldNot) {
    ParticleSystem* root = MakeBurst("Effect", 3, 1.0f);
    ParticleSystem* child = MakeBurst("Sparks", 3, 1.0f, &root->transform());
    root->Play(false);
    EXPECT_FALSE(child->IsPlaying());
    root->Play();
    EXPECT_TRUE(child->IsPlaying());
    root->Stop(false);
    EXPECT_FALSE(root->IsPlaying());
    EXPECT_TRUE(child->IsPlaying());
    // The root has already stopped here, yet the call must still pass on to the child.
    root->Stop();
    EXPECT_FALSE(child->IsPlaying());
}

TEST_F(ParticleSystemTest, DetachedEffectKeepsItsPlaceAndGoesWhenFinished) {
    GameObject* sofa = GameObject::Create("Sofa");
    sofa->transform().SetPosition({4, 0, 1});
    ParticleSystem* p = MakeBurst("Upgrade", 4, 0.5f, &sofa->transform());
    p->transform().SetLocalPosition({0, 2, 0});
    Ref<GameObject> effect(&p->gameObject());
    p->Play();
    // Detaching has to come before the sofa is destroyed, or the effect would go with its parent.
    // The world position stays: {4, 0, 1} plus the local {0, 2, 0}.
    p->Detach();
    EXPECT_EQ(p->transform().parent(), nullptr);
    ExpectNear(p->transform().position(), {4, 2, 1});
    Destroy(sofa);
    Frames(1);
    ASSERT_TRUE(effect) << "the effect outlives the object it was played on";
    EXPECT_EQ(p->particleCount(), 4u);
    Frames(40);
    EXPECT_FALSE(effect);
}

TEST_F(ParticleSystemTest, DetachedEffectStaysUntilItsLongestLivedChildSystemHasFinished) {
    GameObject* sofa = GameObject::Create("Sofa");
    ParticleSystem* puff = MakeBurst("Puff", 4, 0.2f, &sofa->transform());
    ParticleSystem* embers = MakeBurst("Embers", 3, 1.0f, &puff->transform());
    Ref<GameObject> effect(&puff->gameObject());
    Ref<GameObject> child(&embers->gameObject());
    puff->Play();
    puff->Detach();
    // The puff's particles last 0.2 s, but its 0.5 s cycle keeps it alive for 30 frames; the
    // embers need about 60.
    Frames(30);  // half a second: the puff is over, the embers are still glowing
    ASSERT_FALSE(puff->IsAlive());
    ASSERT_TRUE(effect) << "the effect went while a system in it was still showing";
    EXPECT_EQ(embers->particleCount(), 3u);
    Frames(40);
    EXPECT_FALSE(effect);
    EXPECT_FALSE(child);
}

TEST_F(ParticleSystemTest, DetachedEffectWhoseOwnSystemIsDestroyedGoesOnceTheRestHasFinished) {
    GameObject* sofa = GameObject::Create("Sofa");
    ParticleSystem* glow = MakeBurst("Glow", 4, 3.0f, &sofa->transform());
    ParticleSystem* sparks = MakeBurst("Sparks", 3, 0.5f, &glow->transform());
    Ref<GameObject> effect(&glow->gameObject());
    Ref<GameObject> child(&sparks->gameObject());
    glow->Play();
    glow->Detach();
    Frames(6);
    // Removes the component and leaves its object, which still carries the sparks as a child.
    Destroy(glow);  // its owner cuts the effect's own system short
    Frames(2);
    ASSERT_TRUE(effect) << "the sparks still in the air went with the destroyed system";
    EXPECT_GT(sparks->particleCount(), 0u);
    // 48 frames in all is 0.8 s: past the sparks' 0.5 s, well short of the glow's 3 s, so the
    // destroyed system must no longer hold the effect back.
    Frames(40);
    EXPECT_FALSE(child) << "the effect's objects stay once nothing in it shows";
    EXPECT_FALSE(effect);
}

TEST_F(ParticleSystemTest, StopActionDisableDeactivatesTheObject) {
    ParticleSystem* p = MakeBurst("Poof", 1, 0.1f);
    p->stopAction = ParticleStopAction::Disable;
    p->Play();
    // The object has to stay active while the system runs. The 0.5 s cycle outlasts the 0.1 s
    // particle, so the action is due after about 30 frames.
    Frames(2);
    EXPECT_TRUE(p->gameObject().activeSelf());
    Frames(40);
    EXPECT_FALSE(p->gameObject().activeSelf());
}

TEST_F(ParticleSystemTest, DeactivationDropsParticlesAndPlayOnAwakeRestarts) {
    GameObject* o = GameObject::Create("Trail");
    auto* p = o->AddComponent<ParticleSystem>();
    p->rateOverTime = 60;
    Frames(10);
    EXPECT_GT(p->particleCount(), 0u);
    o->SetActive(false);
    // Read with no frame in between: the particles go in the deactivation itself, not in the next
    // step.
    EXPECT_EQ(p->particleCount(), 0u);
    EXPECT_FALSE(p->IsPlaying());
    Frames(5);
    o->SetActive(true);
    Frames(1);
    EXPECT_TRUE(p->IsPlaying());
    Frames(10);
    EXPECT_GT(p->particleCount(), 0u);
}

TEST_F(ParticleSystemTest, ParticlesRunAgainAfterAnEngineReset) {
    ParticleSystem* first = MakeBurst("Before", 2, 5.0f);
    first->Play();
    Frames(1);
    Engine::Get().Reset();
    // Only this system, made after the reset, is counted; `first` is not touched again.
    ParticleSystem* p = MakeBurst("After", 2, 5.0f);
    p->Play();
    Frames(1);
    EXPECT_EQ(p->particleCount(), 2u);
}

// Systems with nothing to do are not stepped; each way of giving an idle system work again must
// bring it back to the particle step.
struct Wake {
    const char* name;
    std::function<void(ParticleSystem&)> wake;
    bool particlesAfter;  // true: it emits again; false: it finishes (detached: its object goes)
};

class IdleSystems : public ParticleSystemTest, public ::testing::WithParamInterface<Wake> {};

TEST_P(IdleSystems, AreSteppedAgainOnceGivenSomethingToDo) {
    // Gives the burst a parent, which one of the cases needs in order to add a system above it.
    GameObject* holder = GameObject::Create("Holder");
    ParticleSystem* p = MakeBurst("Burst", 3, 0.2f, &holder->transform());
    Ref<GameObject> effect(&p->gameObject());
    p->Play();
    Frames(45);  // the cycle and the particles are over: the system has gone idle
    ASSERT_FALSE(p->IsAlive());
    Frames(5);
    GetParam().wake(*p);
    Frames(2);
    // Decides before `p` is read, because the detached case destroys the object and `p` with it.
    if (GetParam().particlesAfter) {
        ASSERT_TRUE(effect);
        // The first burst died during the idle wait, so 3 means exactly one new burst.
        EXPECT_EQ(p->particleCount(), 3u);
    } else {
        EXPECT_FALSE(effect) << "a finished detached effect destroys its object";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, IdleSystems,
    ::testing::Values(Wake{"Play", [](ParticleSystem& p) { p.Play(); }, true},
                      Wake{"PlayFromItsParentsSystem",
                           [](ParticleSystem& p) {
                               auto* parent =
                                   p.transform().parent()->gameObject().AddComponent<ParticleSystem>();
                               // Keeps the new parent from starting by itself, so the wake comes
                               // from its Play reaching the child.
                               parent->playOnAwake = false;
                               parent->Play();
                           },
                           true},
                      Wake{"ReactivatedWithPlayOnAwake",
                           [](ParticleSystem& p) {
                               // The helper cleared this flag; without it, reactivating would
                               // start nothing.
                               p.playOnAwake = true;
                               p.gameObject().SetActive(false);
                               p.gameObject().SetActive(true);
                           },
                           true},
                      Wake{"ReenabledWithPlayOnAwake",
                           [](ParticleSystem& p) {
                               p.playOnAwake = true;
                               p.SetEnabled(false);
                               p.SetEnabled(true);
                           },
                           true},
                      Wake{"Detached", [](ParticleSystem& p) { p.Detach(); }, false}),
    [](const ::testing::TestParamInfo<Wake>& info) { return std::string(info.param.name); });

TEST_F(ParticleSystemTest, EffectsFinishingOnOneFrameFinishInTheOrderTheyBecameLive) {
    DisableNote::Notes().clear();
    ParticleSystem* first = MakeBurst("First", 1, 0.1f);
    ParticleSystem* second = MakeBurst("Second", 1, 0.1f);
    for (ParticleSystem* p : {first, second}) {
        p->stopAction = ParticleStopAction::Disable;
        p->gameObject().AddComponent<DisableNote>();
    }
    // Lets both systems go live in creation order before either has work, so that order and the
    // order of the Play calls below differ.
    Frames(3);       // both idle
    second->Play();  // given work first, but it became live after `first`
    first->Play();
    // Both share a 0.5 s cycle and start on the same frame, so they finish on the same frame, and
    // only the stepping order decides the notes.
    Frames(60);
    ASSERT_FALSE(first->gameObject().activeSelf());
    ASSERT_FALSE(second->gameObject().activeSelf());
    std::vector<std::string> expected = {"First", "Second"};
    EXPECT_EQ(DisableNote::Notes(), expected);
}

TEST_F(ParticleSystemTest, EmissionRateAndCapHold) {
    GameObject* o = GameObject::Create("Fountain");
    auto* p = o->AddComponent<ParticleSystem>();
    p->startLifetime = 100;
    p->rateOverTime = 30;
    Frames(60);
    // With a 100 s lifetime nothing dies, so one second at 30 per second leaves 30, give or take
    // one at the frame boundary.
    EXPECT_NEAR(static_cast<double>(p->particleCount()), 30.0, 1.0);
    p->maxParticles = 40;
    // Two more seconds would bring the count to 90; the cap, set while running, holds it at 40.
    Frames(120);
    EXPECT_EQ(p->particleCount(), 40u);
}

TEST_F(ParticleSystemTest, EffectsDrawFromTheirOwnSequenceNotTheGames) {
    Random::Seed(7);
    float undisturbed = Random::Value();
    // Seeding again replays the same sequence, so a single draw by the effects would change the
    // value read after they have run.
    Random::Seed(7);
    ParticleSystem* a = MakeBurst("A", 20, 5.0f);
    ParticleSystem* b = MakeBurst("B", 20, 5.0f);
    a->randomSeed = b->randomSeed = 42;
    // A wide cone gives the particles differing directions; with a zero cone all would fly
    // straight up and matching velocities would prove nothing about the seed.
    a->coneAngle = b->coneAngle = 90;
    a->Play();
    b->Play();
    Frames(3);
    EXPECT_EQ(Random::Value(), undisturbed);
    ASSERT_EQ(a->particleCount(), 20u);
    for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(a->particles()[i].velocity, b->particles()[i].velocity);
    EXPECT_NE(a->particles()[0].velocity, a->particles()[1].velocity);
}

}  // namespace
}  // namespace engine::testing
