#pragma once
// Moves an interface element across the screen while it is shown: each time its object
// becomes active it starts at `from` and glides to `to` (local positions, reference units)
// in `duration` seconds of game time. A flying reward pairs it with an animator whose flight
// state lasts as long and hides the object when it ends. With toFromRight, `to`'s x counts
// from the right edge of the parent's rectangle (the object anchored at its left edge), so
// the flight crosses the whole screen whatever its width.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class FlyAcross final : public engine::Component {
    MANSION_COMPONENT(FlyAcross, engine::Component)

public:
    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    engine::Vec3 from;
    engine::Vec3 to;
    float duration = 8;  // [seconds]
    bool toFromRight = false;
};

}  // namespace game
