/*
 * Checks that a character picks up its navigation agent and walking speed in its start step, which
 * runs on its first frame and not when the component is added. A subclass that overrides this step
 * without calling the base gets no agent.
 */
#include "customers/Actor.h"

#include <gtest/gtest.h>

#include "GameplayFixture.h"
#include "engine/nav/NavMeshAgent.h"

namespace {

using engine::GameObject;

// A character that forgets the base step.
class Forgetful : public game::Actor {
    MANSION_COMPONENT(Forgetful, game::Actor)
public:
    void Start() override {}
};

class ActorTest : public gameplay_test::GameplayFixture {};

TEST_F(ActorTest, ACharacterMadeMidSceneTakesItsAgentAndTheCurrentSpeedOnItsFirstFrame) {
    Managers();
    Frames(1);
    // Changed after the scene's first frame, so the test can tell a speed read at the character's
    // own start from one read when the scene began.
    manager->agentSpeed = 4.25f;
    GameObject* customer = GameObject::Create("Customer");
    auto* agent = customer->AddComponent<engine::NavMeshAgent>();
    auto* actor = customer->AddComponent<game::Actor>();
    EXPECT_FALSE(actor->agent);
    Frames(1);
    EXPECT_EQ(actor->agent.get(), agent);
    EXPECT_EQ(agent->speed, 4.25f);
}

TEST_F(ActorTest, ASubclassThatSkipsTheBaseStepHasNoAgent) {
    Managers();
    GameObject* customer = GameObject::Create("Customer");
    customer->AddComponent<engine::NavMeshAgent>();
    auto* actor = customer->AddComponent<Forgetful>();
    Frames(1);
    EXPECT_FALSE(actor->agent);
}

TEST_F(ActorTest, TheAvatarWalksAtNineWhateverTheCustomersSpeed) {
    Managers();
    manager->agentSpeed = 2;
    // Inactive until both components are on it, so the agent is there when the controller starts.
    GameObject* o = Inactive("Player");
    auto* agent = o->AddComponent<engine::NavMeshAgent>();
    o->AddComponent<game::PlayerController>();
    o->SetActive(true);
    Frames(1);
    EXPECT_EQ(agent->speed, game::PlayerController::kWalkSpeed);
}

}  // namespace
