#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FrameStepping.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tweens.h"

namespace {

using namespace engine;

class TriggerSpy : public Component {
    MANSION_COMPONENT(TriggerSpy, Component)
public:
    void OnTriggerEnter(Collider& other) override { Record("enter", other); }
    void OnTriggerStay(Collider& other) override { Record("stay", other); }
    void OnTriggerExit(Collider& other) override { Record("exit", other); }
    void Record(const char* what, Collider& other) {
        log.push_back(std::string(what) + ":" + other.gameObject().name());
        deltas.push_back(Time::deltaTime());
    }
    std::vector<std::string> log;
    std::vector<float> deltas;
};

// Handles the triggers through its base class only.
class InheritedSpy final : public TriggerSpy {
    MANSION_COMPONENT(InheritedSpy, TriggerSpy)
};

// Handles none: trigger events pass it by.
class Bystander final : public Component {
    MANSION_COMPONENT(Bystander, Component)
};

// Writes into a log that outlives it, so a case can destroy it and still read what it heard.
class StayLog final : public Component {
    MANSION_COMPONENT(StayLog, Component)
public:
    void OnTriggerStay(Collider& other) override { log->push_back(other.gameObject().name()); }
    std::vector<std::string>* log = nullptr;
};

// On its first stay gives the other side's object a StayLog, from inside the delivery.
class GivesStayLog final : public Component {
    MANSION_COMPONENT(GivesStayLog, Component)
public:
    void OnTriggerStay(Collider& other) override {
        if (given) return;
        given = true;
        other.gameObject().AddComponent<StayLog>()->log = log;
    }
    std::vector<std::string>* log = nullptr;
    bool given = false;
};

class ColliderComponents : public ::testing::Test {
public:  // the cases of a table reach the scene too
    void SetUp() override { Engine::Get().Reset(); }
    void TearDown() override { Engine::Get().Reset(); }
    // One physics step a frame.
    static void Frames(int n) { test_support::Frames(n, Time::kFixedDeltaTime); }
    // A trigger zone at the origin and a kinematic mover placed at `x`.
    void Build(float x, bool withBody = true) {
        zone = GameObject::Create("Zone");
        zone->AddComponent<BoxCollider>()->isTrigger = true;
        zoneSpy = zone->AddComponent<TriggerSpy>();
        mover = GameObject::Create("Mover");
        mover->transform().SetPosition({x, 0, 0});
        mover->AddComponent<SphereCollider>()->radius = 0.25f;
        if (withBody) mover->AddComponent<Rigidbody>()->isKinematic = true;
        moverSpy = mover->AddComponent<TriggerSpy>();
    }
    GameObject* zone = nullptr;
    GameObject* mover = nullptr;
    TriggerSpy* zoneSpy = nullptr;
    TriggerSpy* moverSpy = nullptr;
};

TEST_F(ColliderComponents, EnterStayExitReachBothObjectsWithTheFixedStepAsDelta) {
    Build(5);
    Frames(2);
    EXPECT_TRUE(zoneSpy->log.empty());
    mover->transform().SetPosition({0, 0, 0});
    Frames(3);
    mover->transform().SetPosition({5, 0, 0});
    Frames(1);
    std::vector<std::string> expected{"enter:Mover", "stay:Mover", "stay:Mover", "exit:Mover"};
    EXPECT_EQ(zoneSpy->log, expected);
    EXPECT_EQ(moverSpy->log, (std::vector<std::string>{"enter:Zone", "stay:Zone", "stay:Zone", "exit:Zone"}));
    for (float d : zoneSpy->deltas) EXPECT_FLOAT_EQ(d, Time::kFixedDeltaTime);
}

TEST_F(ColliderComponents, DisablingOrDestroyingAColliderSendsExitAtOnce) {
    Build(0);
    Frames(2);
    zoneSpy->log.clear();
    mover->GetComponent<SphereCollider>()->SetEnabled(false);
    EXPECT_EQ(zoneSpy->log, std::vector<std::string>{"exit:Mover"});
    mover->GetComponent<SphereCollider>()->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(zoneSpy->log.back(), "enter:Mover");

    zoneSpy->log.clear();
    Destroy(mover);  // at the end of the frame, after this frame's step
    Frames(1);
    EXPECT_EQ(zoneSpy->log, (std::vector<std::string>{"stay:Mover", "exit:Mover"}));
    Frames(2);
    EXPECT_EQ(zoneSpy->log.size(), 2u);
}

TEST_F(ColliderComponents, TwoStaticCollidersNeverTrigger) {
    Build(0, false);
    Frames(3);
    EXPECT_TRUE(zoneSpy->log.empty());
}

TEST_F(ColliderComponents, DynamicBodiesFallUnderTheProcessGravityAndRaysHonourMasks) {
    Application::gravity = Application::kDefaultGravity * 2;
    GameObject* ball = GameObject::Create("Ball");
    ball->transform().SetPosition({0, 10, 0});
    ball->AddComponent<SphereCollider>()->radius = 0.1f;
    ball->AddComponent<Rigidbody>();
    Frames(25);  // 0.5 s
    float fallen = 10 - ball->transform().position().y;
    EXPECT_NEAR(fallen, 0.5f * 19.62f * 0.25f, 0.25f);
    Application::gravity = Application::kDefaultGravity;

    GameObject* wall = GameObject::Create("Wall");
    wall->SetLayer(8);
    wall->transform().SetPosition({0, 0, 5});
    wall->AddComponent<BoxCollider>();
    PhysicsHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10, hit, 1u << 8));
    EXPECT_EQ(&hit.collider->gameObject(), wall);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10, hit, 1u << 3)) << "masked out";
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4, hit, 1u << 8)) << "beyond reach";
}

TEST_F(ColliderComponents, ABodyMadeDynamicKeepsTheVelocityGivenInTheSameFrame) {
    GameObject* item = GameObject::Create("Item");
    item->AddComponent<SphereCollider>()->radius = 0.1f;
    auto* body = item->AddComponent<Rigidbody>();
    body->isKinematic = true;
    Frames(1);
    body->isKinematic = false;
    body->useGravity = false;
    body->SetVelocity({2, 0, 0});
    Frames(5);
    EXPECT_NEAR(item->transform().position().x, 0.2f, 0.03f);
}

// The step gives the world only the poses of transforms that moved since the last step: every
// way of moving a collider, its own or through an object above it, must still reach it.
TEST_F(ColliderComponents, EveryWayOfMovingAColliderReachesTheWorldAtTheNextStep) {
    struct Case {
        const char* what;
        void (*move)(GameObject& carrier, GameObject& child, GameObject& elsewhere);
    };
    const Case cases[] = {
        {"the carrier moves",
         [](GameObject& carrier, GameObject&, GameObject&) {
             carrier.transform().SetPosition({0, 0, -5});
         }},
        {"the collider moves under it",
         [](GameObject&, GameObject& child, GameObject&) {
             child.transform().SetLocalPosition({-5, 0, 0});
         }},
        {"the carrier turns",
         [](GameObject& carrier, GameObject&, GameObject&) {
             carrier.transform().SetRotation(Quat::Euler({0, -90, 0}));
         }},
        {"the collider moves to another parent",
         [](GameObject&, GameObject& child, GameObject& elsewhere) {
             child.transform().SetParent(&elsewhere.transform(), false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Get().Reset();
        Build(50);
        GameObject* carrier = GameObject::Create("Carrier");
        carrier->transform().SetPosition({5, 0, 0});
        GameObject* child = GameObject::Create("Child");
        child->transform().SetParent(&carrier->transform(), false);
        child->transform().SetLocalPosition({0, 0, 5});
        child->AddComponent<SphereCollider>()->radius = 0.25f;
        child->AddComponent<Rigidbody>()->isKinematic = true;
        GameObject* elsewhere = GameObject::Create("Elsewhere");
        elsewhere->transform().SetPosition({0, 0, -5});
        Frames(2);
        ASSERT_TRUE(zoneSpy->log.empty());
        c.move(*carrier, *child, *elsewhere);
        Frames(1);
        EXPECT_EQ(zoneSpy->log, std::vector<std::string>{"enter:Child"});
    }
}

// The physics keeps what it gave the world and looks again only at what can have changed since:
// objects whose transform moved, and the fields of enabled colliders. Each case first does
// something that could leave that bookkeeping stale, lets the world settle, and then makes a
// change that must still reach the world at the next step: the mover enters the zone.
TEST_F(ColliderComponents, ChangesAfterWhatCouldStaleThePhysicsBookkeepingReachTheWorld) {
    struct Case {
        const char* what;
        void (*before)(ColliderComponents& t);  // then a few frames
        void (*change)(ColliderComponents& t);
    };
    const Case cases[] = {
        {"a tween grows the zone to reach the mover", [](ColliderComponents&) {},
         [](ColliderComponents& t) {
             auto* box = t.zone->GetComponent<BoxCollider>();
             Tweens::To([box] { return box->size.x; }, [box](float v) { box->size.x = v; }, 12, 0.01f)
                 .SetTarget(*box);
         }},
        {"the mover's sphere grows to reach the zone", [](ColliderComponents&) {},
         [](ColliderComponents& t) { t.mover->GetComponent<SphereCollider>()->radius = 5; }},
        {"the zone a capsule above the mover, lengthened to reach it",
         [](ColliderComponents& t) {
             Destroy(t.zone->GetComponent<BoxCollider>());
             Frames(1);
             auto* post = t.zone->AddComponent<CapsuleCollider>();
             post->isTrigger = true;
             post->center = {0, 3, 0};
             post->radius = 0.25f;
             post->height = 1;
             t.mover->transform().SetPosition({0, 0, 0});
         },
         [](ColliderComponents& t) { t.zone->GetComponent<CapsuleCollider>()->height = 7; }},
        {"the zone disabled and enabled again, then grown",
         [](ColliderComponents& t) {
             t.zone->GetComponent<BoxCollider>()->SetEnabled(false);
             t.zone->GetComponent<BoxCollider>()->SetEnabled(true);
         },
         [](ColliderComponents& t) {
             t.zone->GetComponent<BoxCollider>()->size = {12, 1, 1};
         }},
        {"the zone's object deactivated and activated again, then its collider moved over",
         [](ColliderComponents& t) {
             t.zone->SetActive(false);
             t.zone->SetActive(true);
         },
         [](ColliderComponents& t) {
             t.zone->GetComponent<BoxCollider>()->center = {5, 0, 0};
         }},
        {"the mover's collider and body replaced, then the mover moved",
         [](ColliderComponents& t) {
             Destroy(t.mover->GetComponent<SphereCollider>());
             Destroy(t.mover->GetComponent<Rigidbody>());
             Frames(1);
             t.mover->AddComponent<SphereCollider>()->radius = 0.25f;
             t.mover->AddComponent<Rigidbody>()->isKinematic = true;
         },
         [](ColliderComponents& t) {
             t.mover->transform().SetPosition({0, 0, 0});
         }},
        {"the mover re-parented under a carrier, then the carrier moved",
         [](ColliderComponents& t) {
             GameObject* carrier = GameObject::Create("Carrier");
             carrier->transform().SetPosition({5, 0, 5});
             Frames(1);
             t.mover->transform().SetParent(&carrier->transform(), true);
         },
         [](ColliderComponents& t) {
             t.mover->transform().parent()->Translate({-5, 0, 0});
         }},
        {"the mover destroyed and another made in its place, then moved",
         [](ColliderComponents& t) {
             Engine::Get().DestroyImmediate(t.mover);
             t.mover = GameObject::Create("Mover");
             t.mover->transform().SetPosition({5, 0, 0});
             t.mover->AddComponent<SphereCollider>()->radius = 0.25f;
             t.mover->AddComponent<Rigidbody>()->isKinematic = true;
         },
         [](ColliderComponents& t) {
             t.mover->transform().SetPosition({0, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Get().Reset();
        Build(5);
        Frames(2);
        c.before(*this);
        Frames(3);
        EXPECT_TRUE(zoneSpy->log.empty());
        zoneSpy->log.clear();
        c.change(*this);
        Frames(2);
        EXPECT_EQ(zoneSpy->log.empty() ? "nothing" : zoneSpy->log.front(), "enter:Mover");
    }
}

// Layers are read from the object at each step: a ray that filters by layer sees a change at
// the next one, also after the collider was disabled and enabled again.
TEST_F(ColliderComponents, ALayerChangeReachesRayMasksAtTheNextStep) {
    Build(5);
    zone->GetComponent<BoxCollider>()->isTrigger = false;
    Frames(1);
    zone->GetComponent<BoxCollider>()->SetEnabled(false);
    zone->GetComponent<BoxCollider>()->SetEnabled(true);
    Frames(1);
    PhysicsHit hit;
    const std::uint32_t layer5 = 1u << 5;
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20, hit, layer5));
    zone->SetLayer(5);
    Frames(1);
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20, hit, layer5));
    zone->SetLayer(0);
    Frames(1);
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20, hit, layer5));
}

TEST_F(ColliderComponents, EveryHandlerOfAnObjectGetsTheEventHoweverMany) {
    Build(5);
    std::vector<TriggerSpy*> spies{zoneSpy};
    for (int i = 0; i < 11; ++i) {
        if (i % 3 == 0) zone->AddComponent<Bystander>();
        spies.push_back(i % 2 == 0 ? zone->AddComponent<InheritedSpy>() : zone->AddComponent<TriggerSpy>());
    }
    Frames(1);
    mover->transform().SetPosition({0, 0, 0});
    Frames(1);
    for (std::size_t i = 0; i < spies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(spies[i]->log, std::vector<std::string>{"enter:Mover"});
    }
}

// Trigger events skip objects with no handler for them; which objects have one must follow
// components added, removed or disabled while a pair stays, even from inside a delivery.
TEST_F(ColliderComponents, HandlersChangedWhileAPairStaysHearExactlyTheStaysAfterTheChange) {
    struct Case {
        const char* name;
        // Made after two frames of staying with no handler on either side.
        std::function<void(ColliderComponents&, std::vector<std::string>&)> change;
        std::size_t heard;  // stays over the three frames that follow
    };
    const std::vector<Case> cases = {
        {"added", [](ColliderComponents& t, auto& log) { t.mover->AddComponent<StayLog>()->log = &log; }, 3},
        // Disabled components hear their object's triggers as they always have.
        {"added disabled",
         [](ColliderComponents& t, auto& log) {
             auto* l = t.mover->AddComponent<StayLog>();
             l->log = &log;
             l->SetEnabled(false);
         },
         3},
        // Given to the side delivered second by the side delivered first, it hears that same stay.
        {"added by the other side's callback",
         [](ColliderComponents& t, auto& log) {
             GameObject* first = Physics::IdOf(*t.zone) < Physics::IdOf(*t.mover) ? t.zone : t.mover;
             first->AddComponent<GivesStayLog>()->log = &log;
         },
         3},
        // Gone at the end of the frame: it hears that frame's stay only.
        {"added then destroyed",
         [](ColliderComponents& t, auto& log) {
             auto* l = t.mover->AddComponent<StayLog>();
             l->log = &log;
             Destroy(l);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Get().Reset();
        Build(5);
        Destroy(zoneSpy);
        Destroy(moverSpy);
        Frames(1);
        mover->transform().SetPosition({0, 0, 0});
        Frames(2);
        std::vector<std::string> log;
        c.change(*this, log);
        Frames(3);
        EXPECT_EQ(log.size(), c.heard);
    }
}

}  // namespace
