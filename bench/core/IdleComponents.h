#pragma once
// Callees of the frame benchmark. Their bodies live in their own file so that the benchmark
// loop cannot inline or devirtualise them: every call is a real virtual call.
#include "engine/core/Component.h"

namespace corebench {

// A behaviour that does nothing in Update (and overrides nothing else).
class Idle : public engine::Component {
    MANSION_COMPONENT(Idle, engine::Component)

public:
    void Update() override;
};

// A behaviour with empty Update, FixedUpdate and LateUpdate: every pass of the frame visits it.
class IdleEverywhere : public engine::Component {
    MANSION_COMPONENT(IdleEverywhere, engine::Component)

public:
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
};

// The floor: a plain polymorphic object, no engine around it.
struct PlainBase {
    virtual ~PlainBase();
    virtual void Update();
};

struct PlainIdle : PlainBase {
    void Update() override;
};

}  // namespace corebench
