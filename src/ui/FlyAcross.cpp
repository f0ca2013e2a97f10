/*
 * Starts a fresh local-position tween on each enable and kills it on disable, so a hidden object
 * is not moved on and the next showing begins at the start point again.
 */
#include "ui/FlyAcross.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiLayout.h"

namespace game {

void FlyAcross::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "from", from);
    engine::Field(v, "to", to);
    engine::Field(v, "duration", duration);
    engine::Field(v, "toFromRight", toFromRight);
}

void FlyAcross::OnEnable() {
    engine::Transform& t = transform();
    engine::Tweens::Kill(t);
    t.SetLocalPosition(from);
    engine::Vec3 end = to;
    // Added to the local copy, so repeated showings do not push the target further out. In a
    // parent 1000 wide, an x of 200 ends at 1200; without a parent it stays 200.
    if (toFromRight && t.parent() != nullptr)
        end.x += engine::UiLayout::Place(t.parent()->gameObject()).size.x;
    engine::Tweens::MoveLocal(t, end, duration);
}

void FlyAcross::OnDisable() {
    engine::Tweens::Kill(transform());
}

}  // namespace game
