#include "customers/AIPoints.h"

#include "customers/AISpawner.h"
#include "engine/core/Transform.h"

namespace game {

void AIPoints::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "isOnNavMesh", isOnNavMesh);
}

void AIPoints::Start() {
    index_ = AISpawner::Points.size();
    registered_ = transform().position();
    AISpawner::Points.push_back(registered_);
}

void AIPoints::Update() {
    const engine::Vec3 here = transform().position();
    if (here == registered_) return;
    std::vector<engine::Vec3>& points = AISpawner::Points;
    // A spawner that came later started the list afresh; the entry is no longer this point's.
    if (index_ < points.size() && points[index_] == registered_) points[index_] = here;
    registered_ = here;
}

}  // namespace game
