#pragma once
// The base of every character that walks the walkable area: the customers and the avatar.
// It binds the character to its path-finding agent on the first frame and gives the agent the
// scene-wide walking speed. Subclasses that override Start call Actor::Start from theirs.
#include <string>

#include "engine/core/Component.h"

namespace engine {
class Animator;
class NavMeshAgent;
}  // namespace engine

namespace game {

class Actor : public engine::Component {
    MANSION_COMPONENT(Actor, engine::Component)

public:
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;

    engine::Ref<engine::NavMeshAgent> agent;  // bound on the first frame
    engine::Ref<engine::Animator> animator;   // set in the template
    // Preference key of a customer's saved position ("AI_" + index, or a VIP's own id).
    std::string AIActorId;
};

}  // namespace game
