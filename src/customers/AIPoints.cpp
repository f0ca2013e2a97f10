#include "customers/AIPoints.h"

#include "customers/AISpawner.h"
#include "engine/core/Transform.h"

namespace game {

void AIPoints::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "isOnNavMesh", isOnNavMesh);
}

void AIPoints::Start() { AISpawner::Points.push_back(transform().position()); }

}  // namespace game
