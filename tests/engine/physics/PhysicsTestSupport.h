/*
 * Gives a test its own physics world and a list of the errors logged while it runs. SetUp
 * registers a log listener that copies each Error message into errors, and TearDown removes it, so
 * a derived fixture with its own SetUp has to call this one. Make fills the world under ids
 * counted up from 1, and StepEvents advances it by one fixed step and hands back the trigger
 * events.
 */
#pragma once
// A world, an id counter and a log spy: enough to build a scene of a few colliders in a line each.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

inline std::ostream& operator<<(std::ostream& os, const ColliderRef& r) {
    return os << "(" << r.object << "," << r.collider << ")";
}

inline std::ostream& operator<<(std::ostream& os, const TriggerEvent& e) {
    return os << TriggerPhaseName(e.phase) << " " << e.a << "-" << e.b;
}

// Orders the pair by operator<, so swapping x and y builds the same event.
inline TriggerEvent MakeEvent(TriggerPhase phase, ColliderRef x, ColliderRef y) {
    return x < y ? TriggerEvent{phase, x, y} : TriggerEvent{phase, y, x};
}

constexpr float kFixedDt = 0.02f;

enum class BodyKind { None, Kinematic, Dynamic };

class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        listener_ = Log::AddListener([this](const LogMessage& m) {
            if (m.type == LogType::Error) errors.push_back(m.text);
        });
    }
    // The listener captures this, so it has to go before the fixture does.
    void TearDown() override { Log::RemoveListener(listener_); }

    // An object at `position` with one collider; a dynamic body floats (no gravity).
    ColliderRef Make(Vec3 position, const ColliderDef& def, BodyKind body = BodyKind::None) {
        PhysicsObjectId id = nextId_++;
        EXPECT_TRUE(world.AddObject(id, {position, {}, Vec3::One()}));
        ColliderId c = world.AddCollider(id, def);
        EXPECT_NE(c, kNoCollider);
        if (body != BodyKind::None) {
            RigidBodyDef rb =
                body == BodyKind::Kinematic ? RigidBodyDef::Kinematic() : RigidBodyDef::Dynamic({}, false);
            EXPECT_TRUE(world.AddRigidBody(id, rb));
        }
        return {id, c};
    }

    void MoveTo(PhysicsObjectId id, Vec3 position) {
        // The id must exist, since the pose is dereferenced unchecked. Starting from the current
        // pose leaves everything but the position alone.
        PhysicsPose pose = *world.GetPose(id);
        pose.position = position;
        ASSERT_TRUE(world.SetPose(id, pose));
    }

    std::vector<TriggerEvent> StepEvents() {
        EXPECT_TRUE(world.Step(kFixedDt));
        return world.TakeTriggerEvents();
    }

    PhysicsWorld world;
    std::vector<std::string> errors;

private:
    PhysicsObjectId nextId_ = 1;
    Log::ListenerId listener_ = 0;
};

}  // namespace engine
