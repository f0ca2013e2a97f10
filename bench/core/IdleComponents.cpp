/*
 * Gives the frame benchmark's callees empty out-of-line bodies, leaving little but the call to
 * time.
 */
#include "IdleComponents.h"

namespace corebench {

void Idle::Update() {}
void IdleEverywhere::FixedUpdate() {}
void IdleEverywhere::Update() {}
void IdleEverywhere::LateUpdate() {}

PlainBase::~PlainBase() = default;
void PlainBase::Update() {}
void PlainIdle::Update() {}

}  // namespace corebench
