/*
 * Checks how a transform turns local position, rotation and scale into world placement, and how
 * that placement behaves when the hierarchy changes. Most tests start from a fixture with a moved,
 * turned and scaled parent and a child under it, and some add a grandchild to see changes arrive
 * from two levels up. World values are compared with hand-worked numbers, with the inverse
 * operation, or with a fresh walk up the parents. The tables of changes near the end run on one
 * hierarchy, so each entry starts from what the entries before it left.
 */
#include <gmock/gmock.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "CoreTestSupport.h"
#include "../NoRefCodec.h"
#include "engine/core/FieldJson.h"

namespace coretest {
namespace {

using engine::GameObject;
using engine::Quat;
using engine::Transform;
using engine::Vec3;

class TransformTest : public CoreTest {
protected:
    // parent: moved, turned 90° about y and scaled 2; child: moved and turned again.
    void SetUp() override {
        CoreTest::SetUp();
        parent = &GameObject::Create("parent")->transform();
        parent->SetLocalPosition({10, 0, 0});
        parent->SetLocalRotation(Quat::Euler(0, 90, 0));
        parent->SetLocalScale({2, 2, 2});
        child = &GameObject::Create("child", parent)->transform();
        child->SetLocalPosition({0, 0, 1});
        child->SetLocalRotation(Quat::Euler(30, 0, 0));
    }
    Transform* parent = nullptr;
    Transform* child = nullptr;
};

TEST_F(TransformTest, WorldPlacementComposesParentRotationScaleAndPosition) {
    // +z local under a 90° yaw is +x in the world; the parent's scale doubles the offset.
    EXPECT_VEC_NEAR(child->position(), Vec3(12, 0, 0));
    EXPECT_VEC_NEAR(parent->forward(), Vec3(1, 0, 0));
    // The same yaw that takes +z to +x takes +x to -z.
    EXPECT_VEC_NEAR(parent->right(), Vec3(0, 0, -1));
    // The parent's yaw is applied outside the child's pitch, which is what one Euler rotation of
    // 30 about x and 90 about y means.
    EXPECT_LT(engine::Angle(child->rotation(), Quat::Euler(30, 90, 0)), 0.01f);
    EXPECT_VEC_NEAR(child->lossyScale(), Vec3(2, 2, 2));
}

TEST_F(TransformTest, TransformPointAndInverseTransformPointRoundTrip) {
    const Vec3 points[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5f, 7}, {100, -100, 0.001f}};
    for (Vec3 p : points) {
        EXPECT_VEC_NEAR(child->InverseTransformPoint(child->TransformPoint(p)), p);
        EXPECT_VEC_NEAR(child->TransformPoint(child->InverseTransformPoint(p)), p);
        EXPECT_VEC_NEAR(child->InverseTransformDirection(child->TransformDirection(p)), p);
    }
    // The child sits at (0, 0, 1) in the parent's space, so mapping that point must give the
    // child's own world position, (12, 0, 0).
    EXPECT_VEC_NEAR(parent->TransformPoint({0, 0, 1}), child->position());
    EXPECT_VEC_NEAR(child->TransformPoint({0, 0, 0}), child->position());
}

struct ReparentCase {
    const char* name;
    bool worldPositionStays;
};

class Reparent : public TransformTest, public ::testing::WithParamInterface<ReparentCase> {};

TEST_P(Reparent, KeepsWorldOrLocalPlacementAsAsked) {
    Transform* other = &GameObject::Create("other")->transform();
    other->SetLocalPosition({0, 5, 0});
    other->SetLocalRotation(Quat::Euler(0, -45, 0));
    other->SetLocalScale({0.5f, 0.5f, 0.5f});
    // The old placement is copied out first, since SetParent changes either the world or the local
    // half of it.
    Vec3 worldPos = child->position(), localPos = child->localPosition(), worldScale = child->lossyScale();
    Quat worldRot = child->rotation(), localRot = child->localRotation();

    child->SetParent(other, GetParam().worldPositionStays);
    EXPECT_EQ(child->parent(), other);
    EXPECT_EQ(other->childCount(), 1u);
    EXPECT_EQ(parent->childCount(), 0u);
    // Keeping the world placement means rewriting the locals: under a parent scaled 0.5, the
    // child's local scale has to become 4 for its world scale to stay 2.
    if (GetParam().worldPositionStays) {
        EXPECT_VEC_NEAR(child->position(), worldPos);
        EXPECT_LT(engine::Angle(child->rotation(), worldRot), 0.01f);
        EXPECT_VEC_NEAR(child->lossyScale(), worldScale);
    } else {
        // Here the locals stay as they were, so the child jumps in the world to wherever the new
        // parent puts them.
        EXPECT_VEC_NEAR(child->localPosition(), localPos);
        EXPECT_LT(engine::Angle(child->localRotation(), localRot), 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Reparent,
                         ::testing::Values(ReparentCase{"KeepingWorld", true}, ReparentCase{"KeepingLocal", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformTest, SettingWorldPlacementUnderAParentLandsThere) {
    // The setter has to undo the parent: (3, 4, 5) is (-7, 4, 5) from the parent, and turning back
    // the yaw and halving gives a local position of (-2.5, 2, -3.5).
    child->SetPosition({3, 4, 5});
    child->SetRotation(Quat::Euler(0, 10, 0));
    EXPECT_VEC_NEAR(child->position(), Vec3(3, 4, 5));
    EXPECT_LT(engine::Angle(child->rotation(), Quat::Euler(0, 10, 0)), 0.01f);
    // The step is taken along the world's x axis and is not doubled by the parent's scale. Along
    // the child's own axis, yawed by 10, it would end near (3.98, 4, 4.83).
    child->Translate({1, 0, 0});
    EXPECT_VEC_NEAR(child->position(), Vec3(4, 4, 5));
}

TEST_F(TransformTest, LookAtTurnsForwardTowardTheTargetAndKeepsUpUpright) {
    // The child stands at (12, 0, 0), so the last target is only a thousandth of a unit away and
    // checks that a tiny direction is still normalised. No target is straight above or below,
    // where a level right axis would not be determined.
    const Vec3 targets[] = {{0, 0, 10}, {20, 0, 0}, {12, 3, -4}, {-5, -1, 2}, {12, 0, 0.001f}};
    for (Vec3 target : targets) {
        child->LookAt(target);
        Vec3 toTarget = (target - child->position()).Normalized();
        EXPECT_VEC_NEAR(child->forward(), toTarget);
        EXPECT_NEAR(engine::Dot(child->right(), Vec3::Up()), 0.0f, 1e-4f) << "no roll";
        EXPECT_GT(child->up().y, 0.0f);
    }
}

TEST_F(TransformTest, SetParentRefusesCyclesAndFindWalksPaths) {
    Transform* grandchild = &GameObject::Create("grand", child)->transform();
    // The parent is asked to go under its own grandchild; the call leaves it a root instead of
    // closing a loop that walks up the parents would never leave.
    parent->SetParent(grandchild);
    EXPECT_EQ(parent->parent(), nullptr);
    // A path given to a transform starts at its children, while the engine's Find, used below,
    // starts with the name of a root object.
    EXPECT_EQ(parent->Find("child/grand"), grandchild);
    EXPECT_EQ(parent->Find("child/nobody"), nullptr);
    EXPECT_EQ(&grandchild->root(), parent);
    EXPECT_TRUE(grandchild->IsChildOf(*parent));
    EXPECT_FALSE(parent->IsChildOf(*grandchild));
    EXPECT_EQ(grandchild->gameObject().Path(), "parent/child/grand");
    EXPECT_EQ(engine::Engine::Get().Find("parent/child/grand"), &grandchild->gameObject());
}

// World values are kept between reads: every kind of change above a transform must reach it.
TEST_F(TransformTest, KeptWorldValuesFollowEveryChangeAboveThem) {
    Transform* grand = &GameObject::Create("grand", child)->transform();
    grand->SetLocalPosition({1, 2, 3});
    Transform* other = &GameObject::Create("other")->transform();
    other->SetLocalPosition({-5, 1, 0});
    other->SetLocalRotation(Quat::Euler(0, -45, 10));
    other->SetLocalScale({1, 3, 1});

    // The changes build on one another: moving the child back needs the earlier move under the
    // other parent, and the fields are read into a child that has already been taken to the top.
    struct Change {
        const char* name;
        std::function<void()> apply;
    } changes[] = {
        {"parent's local position", [&] { parent->SetLocalPosition({0, 4, 0}); }},
        {"parent's local rotation", [&] { parent->SetLocalRotation(Quat::Euler(10, 20, 30)); }},
        {"parent's local scale", [&] { parent->SetLocalScale({1, 0.5f, 3}); }},
        {"parent's euler angles", [&] { parent->SetLocalEulerAngles({0, 180, 0}); }},
        {"parent rotated", [&] { parent->Rotate({0, 15, 0}); }},
        {"parent's world position", [&] { parent->SetPosition({7, 7, 7}); }},
        {"child's world rotation", [&] { child->SetRotation(Quat::Euler(0, 0, 60)); }},
        {"parent translated", [&] { parent->Translate({1, 0, 0}); }},
        {"parent looks somewhere", [&] { parent->LookAt({0, 0, -20}); }},
        {"child moved under another parent", [&] { child->SetParent(other, false); }},
        {"child moved back, keeping its world placement", [&] { child->SetParent(parent, true); }},
        {"child taken to the top", [&] { child->SetParent(nullptr, false); }},
        {"fields read into the child", [&] {
             // Copies the other transform's fields into the child through JSON, a way of changing
             // the locals that does not call the setters.
             enginetest::NoRefCodec codec;
             nlohmann::json fields;
             engine::JsonFieldWriter writer(fields, codec, false);
             other->Fields(writer);
             std::string error;
             ASSERT_TRUE(engine::JsonFieldReader::Read(fields, codec, "test", [&](engine::FieldVisitor& v) {
                 child->Fields(v);
             }, error)) << error;
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        (void)grand->position(), (void)grand->rotation(), (void)grand->lossyScale();
        // The reads just before this fill the kept values; without them a value that missed the
        // change could not show up as stale.
        c.apply();
        // What the locals give when worked out afresh, up the chain.
        Vec3 position = grand->localPosition();
        Quat rotation = grand->localRotation();
        Vec3 scale = grand->localScale();
        for (const Transform* t = grand->parent(); t != nullptr; t = t->parent()) {
            // A point is scaled, then turned, then moved at each level. For the child at (0, 0, 1)
            // under the fixture's parent that is (0, 0, 2), then (2, 0, 0), then (12, 0, 0).
            position = t->localPosition() + t->localRotation() * engine::Scale(t->localScale(), position);
            rotation = t->localRotation() * rotation;
            scale = engine::Scale(t->localScale(), scale);
        }
        EXPECT_VEC_NEAR(grand->position(), position);
        // Rotations are compared by what they do to a vector, because a quaternion and its
        // negative stand for the same rotation.
        EXPECT_VEC_NEAR(grand->rotation() * Vec3(1, 2, 3), rotation.Normalized() * Vec3(1, 2, 3));
        EXPECT_VEC_NEAR(grand->lossyScale(), scale);
    }
}

// Setting what a transform already holds is no move (its count stays, so nothing below it is
// re-placed), while any other value is one, down to the sign of a zero.
TEST_F(TransformTest, SettingTheValueItHoldsIsNoMoveAndAnyOtherValueIs) {
    Transform* grand = &GameObject::Create("grand", child)->transform();
    // The entries run in order on the same transforms: the minus zero entry differs from the value
    // before it only in the sign of x, because the entry above it has already set (0, 0, 2).
    struct Set {
        const char* name;
        std::function<void()> apply;
        bool moves;
    } sets[] = {
        {"the same local position", [&] { child->SetLocalPosition(child->localPosition()); }, false},
        {"the same local rotation", [&] { child->SetLocalRotation(child->localRotation()); }, false},
        {"the same local scale", [&] { child->SetLocalScale(child->localScale()); }, false},
        {"a root's world position", [&] { parent->SetPosition(parent->position()); }, false},
        {"another local position",
         [&] {
             child->SetLocalPosition({0, 0, 2});
         },
         true},
        {"minus zero for zero",
         [&] {
             // Minus zero equals zero under ==, so this counts as a move only if the stored value
             // is compared more strictly than that.
             child->SetLocalPosition({-0.0f, 0, 2});
         },
         true},
        {"another local rotation", [&] { child->SetLocalRotation(Quat::Euler(0, 0, 5)); }, true},
        {"another scale above",
         [&] {
             parent->SetLocalScale({2, 2, 3});
         },
         true},
    };
    for (const Set& s : sets) {
        SCOPED_TRACE(s.name);
        Vec3 before = grand->position();
        std::uint32_t moves = grand->moves();
        s.apply();
        // Only whether the count changed matters, not by how much. It is read on the grandchild,
        // so a change to the child or the parent has to reach down to it.
        EXPECT_EQ(grand->moves() != moves, s.moves);
        if (!s.moves) {
            // The comparison is exact, with no tolerance, since nothing should have been worked
            // out again to a slightly different result.
            EXPECT_EQ(grand->position(), before);
        }
    }
}

}  // namespace
}  // namespace coretest
