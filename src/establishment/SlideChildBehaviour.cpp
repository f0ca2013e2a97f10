/*
 * Starts a local-position tween on a named child whenever its animator state is entered; child,
 * target and duration come from the state's fields.
 */
#include "establishment/SlideChildBehaviour.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace game {

void SlideChildBehaviour::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "child", child);
    engine::Field(v, "localPosition", localPosition);
    engine::Field(v, "duration", duration);
}

void SlideChildBehaviour::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                                       int) {
    // A path that finds nothing costs just the slide: the state is still entered, with a warning.
    engine::Transform* t = animator.transform().Find(child);
    if (t == nullptr) {
        engine::Log::Warning("SlideChildBehaviour on state \"" + state.name + "\": '" +
                             animator.gameObject().Path() + "' has no child \"" + child + "\"");
        return;
    }
    // Ends a slide begun by an earlier state, which would otherwise pull against this one.
    engine::Tweens::Kill(*t);
    engine::Tweens::MoveLocal(*t, localPosition, duration).SetEase(engine::Ease::OutQuad);
}

}  // namespace game
