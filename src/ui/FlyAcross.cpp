#include "ui/FlyAcross.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"

namespace game {

void FlyAcross::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "from", from);
    engine::Field(v, "to", to);
    engine::Field(v, "duration", duration);
}

void FlyAcross::OnEnable() {
    engine::Transform& t = transform();
    engine::Tweens::Kill(t);
    t.SetLocalPosition(from);
    engine::Tweens::MoveLocal(t, to, duration);
}

void FlyAcross::OnDisable() {
    engine::Tweens::Kill(transform());
}

}  // namespace game
