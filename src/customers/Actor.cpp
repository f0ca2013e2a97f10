/*
 * Gives a character its path-finding agent and starting speed, and passes its references and id to
 * the field visitor.
 */
#include "customers/Actor.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/GameManager.h"

namespace game {

void Actor::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "animator", animator);
    engine::Field(v, "AIActorId", AIActorId);
    engine::State(v, "agent", agent);
}

void Actor::Start() {
    agent = GetComponent<engine::NavMeshAgent>();
    // Without an agent or a manager, no speed is set here.
    if (engine::NavMeshAgent* a = agent.get())
        if (GameManager* manager = GameManager::Instance.get()) a->speed = manager->agentSpeed;
}

}  // namespace game
