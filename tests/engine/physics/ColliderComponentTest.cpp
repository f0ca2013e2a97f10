#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"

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

class ColliderComponents : public ::testing::Test {
protected:
    void SetUp() override { Engine::Get().Reset(); }
    void TearDown() override { Engine::Get().Reset(); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Get().Tick(Time::kFixedDeltaTime);
    }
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

}  // namespace
