/*
 * Checks how a camera maps points between world, clip and screen space, which boxes it counts as
 * visible, and which camera is picked as the main one. Each test builds its camera through one
 * fixture helper, sets fields on it directly and queries it without stepping a frame, so results
 * must follow the current fields and screen size at once. Expected numbers are worked out by hand
 * or reached by a second route, such as matrices against WorldToScreenPoint. Two tables run many
 * poses and boxes through one test body each. The main camera test alone steps a frame, after
 * destroying an object.
 */
#include "engine/render/Camera.h"

#include "RenderTestSupport.h"
#include "engine/render/MeshRenderer.h"

namespace engine::testing {
namespace {

class CameraTest : public RenderTest {
protected:
    // The default tag makes the result a candidate for Camera::main(); pass another tag for a
    // camera that should be found only as a fallback.
    Camera* MakeCamera(Vec3 position, Vec3 euler, std::string tag = Camera::kMainCameraTag) {
        GameObject* o = GameObject::Create("Camera");
        o->SetTag(std::move(tag));
        o->transform().SetPosition(position);
        o->transform().SetEulerAngles(euler);
        return o->AddComponent<Camera>();
    }
};

TEST_F(CameraTest, ProjectsWithYUpFromTheBottomLeftAndDepthAlongForward) {
    Screen::SetSize(1000, 1000);
    Camera* cam = MakeCamera({}, {});
    cam->fieldOfView = 90;  // at depth 10 the view spans -10 .. 10 both ways
    ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {500, 500, 10});
    ExpectNear(cam->WorldToScreenPoint({10, 0, 10}), {1000, 500, 10});
    ExpectNear(cam->WorldToScreenPoint({0, -10, 10}), {500, 0, 10});
    // At depth 20 the half-width is 20, so 5 is a quarter of it: 500 + 0.25 * 500 = 625.
    ExpectNear(cam->WorldToScreenPoint({5, 5, 20}), {625, 625, 20});
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0) << "a point behind the camera reads negative depth";
}

// The view keeps at least 44 degrees vertically and 46 horizontally at every window shape: a
// landscape window keeps the vertical field, a portrait one widens it to keep the width, and
// the projection agrees with WorldToScreenPoint.
TEST_F(CameraTest, AMinimumHorizontalFieldKeepsTheSameViewInsideEveryAspect) {
    struct Case {
        int width, height;
    };
    // The limits swap at aspect tan 23 / tan 22, about 1.05. The three landscape windows keep 44
    // degrees; 720 x 1280 (0.5625) needs 2 * atan(0.4245 / 0.5625), about 74 degrees vertically.
    const Case cases[] = {{1280, 720}, {1024, 768}, {1680, 720}, {720, 1280}};
    Camera* cam = MakeCamera({}, {});
    cam->fieldOfView = 44;
    cam->minHorizontalFieldOfView = 46;
    for (const Case& c : cases) {
        Screen::SetSize(c.width, c.height);
        float v = cam->verticalFieldOfView();
        // The aspect scales the tangents of the half angles, not the angles: 44 degrees at 1280 x
        // 720 gives about 71 across.
        float h = 2 * std::atan(std::tan(v * kDeg2Rad / 2) * cam->aspect()) * kRad2Deg;
        EXPECT_GE(v, 44 - 1e-3f) << c.width << "x" << c.height;
        EXPECT_GE(h, 46 - 1e-3f) << c.width << "x" << c.height;
        // Without this a view that is far too wide would pass both lower bounds above.
        EXPECT_TRUE(std::fabs(v - 44) < 1e-3f || std::fabs(h - 46) < 1e-3f) << "one side fits exactly";
        // A point at the edge of the 46-degree width lands on the screen, not beyond it.
        float edge = std::tan(23 * kDeg2Rad) * 10;
        // In the portrait window this point falls right on the screen edge, hence the half pixel
        // of slack.
        Vec3 s = cam->WorldToScreenPoint({edge, 0, 10});
        EXPECT_LE(s.x, static_cast<float>(c.width) + 0.5f) << c.width << "x" << c.height;
        Matrix4 clip = cam->projectionMatrix() * cam->worldToCameraMatrix();
        Vec3 ndc = clip.MultiplyPoint({edge, 0, 10});
        EXPECT_NEAR((ndc.x + 1) * 0.5f * static_cast<float>(c.width), s.x, 0.5f);
    }
    // Portrait again, the shape that widened the field above, so an unchanged 44 shows that a
    // minimum of 0 turns the rule off.
    Screen::SetSize(720, 1280);
    cam->minHorizontalFieldOfView = 0;
    EXPECT_FLOAT_EQ(cam->verticalFieldOfView(), 44) << "off: the vertical field as set";
}

struct RoundTripCase {
    const char* name;
    Vec3 position;
    Vec3 euler;
    bool orthographic;
    // Pixel x and y from the bottom left, with z as the depth along the camera's forward axis.
    Vec3 screen;
};

class CameraRoundTrip : public CameraTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(CameraRoundTrip, ScreenToWorldAndBackGivesTheSamePoint) {
    const RoundTripCase& c = GetParam();
    Camera* cam = MakeCamera(c.position, c.euler);
    cam->orthographic = c.orthographic;
    Vec3 world = cam->ScreenToWorldPoint(c.screen);
    ExpectNear(cam->WorldToScreenPoint(world), c.screen, 2e-2f);
    // The ray through the same pixel passes through that world point.
    Ray ray = cam->ScreenPointToRay(c.screen);
    Vec3 along = world - ray.origin;
    // This is the distance along the ray only for a unit direction. A point off the ray would come
    // back as its nearest point on the ray and fail the next check.
    float t = Dot(along, ray.direction);
    ExpectNear(ray.GetPoint(t), world, 2e-2f);
    // A ray pointing the opposite way would pass the check above with a negative t.
    EXPECT_GT(t, 0);
}

// The pixels suit a 1080 x 1920 screen, whose middle is 540, 960; the test body sets no size
// itself.
INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraRoundTrip,
    ::testing::Values(RoundTripCase{"centre", {}, {}, false, {540, 960, 10}},
                      RoundTripCase{"corner", {}, {}, false, {0, 1920, 3}},
                      RoundTripCase{"tilted", {0, 12, -9}, {50, 0, 0}, false, {200, 300, 15}},
                      RoundTripCase{"turned", {4, 2, 1}, {10, 135, 5}, false, {1000, 100, 40}},
                      RoundTripCase{"orthographic", {1, 5, -3}, {30, 45, 0}, true, {700, 1500, 8}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, DepthZeroOnAPerspectiveCameraIsItsOwnPosition) {
    Camera* cam = MakeCamera({3, 4, 5}, {20, 30, 0});
    // All pixel rays of a perspective view meet at the eye, so the pixel chosen makes no
    // difference at depth 0.
    ExpectNear(cam->ScreenToWorldPoint({100, 700, 0}), {3, 4, 5});
}

TEST_F(CameraTest, ProjectionMatricesAgreeWithScreenPoints) {
    Screen::SetSize(800, 600);
    for (bool ortho : {false, true}) {
        Camera* cam = MakeCamera({2, 6, -7}, {35, -20, 0});
        cam->orthographic = ortho;
        Vec3 world = cam->ScreenToWorldPoint({123, 456, 12});
        Vec3 ndc = (cam->projectionMatrix() * cam->worldToCameraMatrix()).MultiplyPoint(world);
        EXPECT_NEAR((ndc.x + 1) * 0.5f * 800, 123, 0.05f) << (ortho ? "ortho" : "perspective");
        EXPECT_NEAR((ndc.y + 1) * 0.5f * 600, 456, 0.05f) << (ortho ? "ortho" : "perspective");
        EXPECT_GT(ndc.z, -1);
        EXPECT_LT(ndc.z, 1);
    }
}

TEST_F(CameraTest, PixelSizeOverridesTheScreen) {
    Camera* cam = MakeCamera({}, {});
    EXPECT_EQ(cam->pixelWidth(), Screen::kDefaultWidth);
    cam->pixelSize = {640, 480};
    EXPECT_EQ(cam->pixelWidth(), 640);
    EXPECT_EQ(cam->pixelHeight(), 480);
    ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {320, 240, 10});
}

struct VisibilityCase {
    const char* name;
    Vec3 center;
    Vec3 extents;
    bool visible;
};

class CameraVisibility : public CameraTest, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(CameraVisibility, TestsBoxesAgainstTheView) {
    Screen::SetSize(1000, 1000);
    Camera* cam = MakeCamera({}, {});
    cam->fieldOfView = 90;
    cam->farClipPlane = 100;
    const VisibilityCase& c = GetParam();
    EXPECT_EQ(cam->IsVisible({c.center, c.extents}), c.visible);
}

// At depth 10 the view spans -10 to 10, and extents are half sizes. The box at x = -10.5 reaches
// in to -9.5 and counts; the one at y = 13 starts at 12, above the view even at its far face,
// where the limit is 11.
INSTANTIATE_TEST_SUITE_P(
    Boxes, CameraVisibility,
    ::testing::Values(VisibilityCase{"ahead", {0, 0, 10}, {1, 1, 1}, true},
                      VisibilityCase{"behind", {0, 0, -10}, {1, 1, 1}, false},
                      VisibilityCase{"beyondFar", {0, 0, 150}, {1, 1, 1}, false},
                      VisibilityCase{"acrossFar", {0, 0, 100}, {1, 1, 1}, true},
                      VisibilityCase{"nearerThanNear", {0, 0, 0.1f}, {0.1f, 0.1f, 0.1f}, false},
                      VisibilityCase{"offToTheLeft", {-15, 0, 10}, {1, 1, 1}, false},
                      VisibilityCase{"straddlingTheLeftEdge", {-10.5f, 0, 10}, {1, 1, 1}, true},
                      VisibilityCase{"aboveTheTop", {0, 13, 10}, {1, 1, 1}, false},
                      VisibilityCase{"aroundTheCamera", {0, 0, 0}, {50, 50, 50}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, OrthographicViewIsABox) {
    Camera* cam = MakeCamera({}, {});
    cam->orthographic = true;
    cam->orthographicSize = 5;
    // A square view makes the half-width equal to orthographicSize, so x runs from -5 to 5 at
    // every depth: 4.4 to 4.6 is inside, 5.4 to 5.6 is outside.
    cam->pixelSize = {1000, 1000};
    EXPECT_TRUE(cam->IsVisible({{4.5f, 0, 50}, {0.1f, 0.1f, 0.1f}}));
    EXPECT_FALSE(cam->IsVisible({{5.5f, 0, 50}, {0.1f, 0.1f, 0.1f}}));
    ExpectNear(cam->WorldToScreenPoint({5, -5, 3}), {1000, 0, 3});
}

TEST_F(CameraTest, MainIsTheTaggedLiveCameraElseTheFirstLiveOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* plain = MakeCamera({}, {}, "Untagged");
    EXPECT_EQ(Camera::main(), plain);
    Camera* tagged = MakeCamera({}, {});
    EXPECT_EQ(Camera::main(), tagged);
    // Disabling the component and deactivating its object are tried separately, since either must
    // take the camera out of the choice.
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), plain);
    tagged->SetEnabled(true);
    tagged->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), plain);
    tagged->gameObject().SetActive(true);
    Destroy(&tagged->gameObject());
    Frames(1);
    EXPECT_EQ(Camera::main(), plain);
    EXPECT_EQ(Camera::allCameras().size(), 1u);
}

}  // namespace
}  // namespace engine::testing
