/*
 * Steps a camera that follows an avatar and checks how quickly it closes the gap between them. The
 * fixture makes both objects and links them through the camera's target; a test then moves the
 * avatar, runs frames and reads the camera's position. The follow speed ramps up after the start,
 * so tests of the settled behaviour first let five to six seconds of frames pass. The engine is
 * reset before and after a test because it is a shared instance.
 */
#include "FrameStepping.h"
#include "player/CameraController.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

using namespace engine;

namespace {

class CameraControllerTest : public ::testing::Test, public test_support::Stepping {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        avatar = GameObject::Create("Player");
        GameObject* cam = GameObject::Create("Main Camera");
        follow = cam->AddComponent<CameraController>();
        follow->target = &avatar->transform();
    }
    void TearDown() override { Engine::Get().Reset(); }

    Vec3 CameraPosition() const { return follow->transform().position(); }

    GameObject* avatar = nullptr;
    CameraController* follow = nullptr;
};

TEST_F(CameraControllerTest, PinnedYAxisConvergesOnTheOffsetHeightWhateverTheTargetsHeight) {
    follow->fixYAxis = true;
    follow->offset = {0, 10, -8};
    avatar->transform().SetPosition({4, 37, 2});
    // Expected are the target's x and z plus the offset, 4 + 0 and 2 - 8 = -6, while y is the
    // offset's 10 alone. Neither the target's height of 37 nor the later -12 may show up in it.
    Frames(60 * 8);
    Vec3 p = CameraPosition();
    EXPECT_NEAR(p.x, 4, 1e-3f);
    EXPECT_NEAR(p.y, 10, 1e-3f);
    EXPECT_NEAR(p.z, -6, 1e-3f);
    avatar->transform().SetPosition({4, -12, 2});
    Frames(60);
    EXPECT_NEAR(CameraPosition().y, 10, 1e-3f);
}

TEST_F(CameraControllerTest, BarelyMovesAtFirstThenClosesAThirdOfTheGapPerFrameAfterTheRamp) {
    avatar->transform().SetPosition({0, 0, 100});
    Frames(1);
    float first = CameraPosition().z;
    EXPECT_GT(first, 0) << "it does move";
    // The bound is 100 x 0.06 / 60 = 0.1 units, just above the expected 100 x 0.05 / 60 = 0.083.
    EXPECT_LT(first, 100 * 0.06f / 60) << "by about smoothness 0.05 x dt of the gap";

    Frames(60 * 5);
    EXPECT_FLOAT_EQ(follow->smoothness, CameraController::kRampedSmoothness);
    avatar->transform().SetPosition({0, 0, CameraPosition().z + 90});
    float before = CameraPosition().z;
    Frames(1);
    // A third of the gap of 90.
    EXPECT_NEAR(CameraPosition().z - before, 30, 1e-2f);
}

TEST_F(CameraControllerTest, AtLevelStartTheCameraDriftsOntoTheAvatarThenFollowsItTightly) {
    // The avatar keeps 100 units ahead of the camera, so each frame's move is the share of the
    // gap the player sees the camera close.
    constexpr float kGap = 100;
    std::vector<float> share;
    for (int frame = 0; frame < 60 * 6; ++frame) {
        avatar->transform().SetPosition({0, 0, CameraPosition().z + kGap});
        float before = CameraPosition().z;
        Frames(1);
        share.push_back((CameraPosition().z - before) / kGap);
    }
    EXPECT_LT(share.front(), 0.002f) << "barely moves on the first frame";
    // The small tolerance absorbs float rounding, as the share is computed from the difference of
    // two growing positions.
    for (std::size_t i = 1; i < share.size(); ++i)
        ASSERT_GE(share[i], share[i - 1] - 1e-4f) << "it never slows down, frame " << i;
    EXPECT_GT(share[60 * 2], 0.05f) << "well under way after two seconds";
    EXPECT_LT(share[60 * 2], 1.0f / 3) << "and still drifting";
    EXPECT_NEAR(share[60 * 5 + 30], 1.0f / 3, 1e-3f) << "a third of the gap per frame once the ramp is over";
    EXPECT_NEAR(share.back(), 1.0f / 3, 1e-3f);
}

TEST_F(CameraControllerTest, LongFramesAfterTheRampSnapOntoTheDesiredPosition) {
    follow->offset = {1, 2, 3};
    Frames(60 * 6);
    avatar->transform().SetPosition({-40, 5, 17});
    // Closing a third of the gap in 1/60 s means a rate of 20 per second, and 20 x 0.05 s = 1 is
    // the whole gap. One long frame therefore lands on target plus offset: -40 + 1, 5 + 2 and 17 +
    // 3.
    Frames(1, 0.05);
    Vec3 p = CameraPosition();
    EXPECT_FLOAT_EQ(p.x, -39);
    EXPECT_FLOAT_EQ(p.y, 7);
    EXPECT_FLOAT_EQ(p.z, 20);
}

TEST_F(CameraControllerTest, SmoothNeverOvershootsTheDesiredPosition) {
    Frames(1);
    follow->smoothness = 1000;  // 1000 x 1/60 s would be 16 times the gap
    EXPECT_EQ(follow->Smooth({5, 5, 5}), (Vec3{5, 5, 5}));
}

TEST_F(CameraControllerTest, DestroyedTargetLeavesTheCameraWhereItIs) {
    avatar->transform().SetPosition({10, 0, 0});
    Frames(60 * 6);
    Vec3 settled = CameraPosition();
    Destroy(avatar);
    Frames(30);
    // Exact equality, so even a slow drift towards the origin would fail here.
    EXPECT_EQ(CameraPosition(), settled);
}

TEST_F(CameraControllerTest, NeverRotatesTheCamera) {
    follow->transform().SetEulerAngles({50, 0, 0});
    Quat before = follow->transform().rotation();
    avatar->transform().SetPosition({3, 1, 7});
    avatar->transform().SetEulerAngles({0, 90, 0});
    Frames(120);
    EXPECT_EQ(follow->transform().rotation(), before);
}

TEST_F(CameraControllerTest, WithoutATargetNothingHappens) {
    follow->target = nullptr;
    follow->transform().SetPosition({1, 2, 3});
    Frames(30);
    EXPECT_EQ(CameraPosition(), (Vec3{1, 2, 3}));
}

}  // namespace
