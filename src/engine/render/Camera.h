#pragma once
// A view of the world. Screen points are in pixels from the bottom-left corner of the view,
// with z the distance in front of the camera along its forward axis [units]; the host flips y
// for window coordinates. The camera looks along its transform's +z with +y up; its scale is
// ignored.
//
// Camera::main() is the first live camera tagged "MainCamera", or, when none is tagged, the
// first live camera (a scene with one camera needs no tag). Live means enabled on an active
// object; the order is the order in which cameras became live.
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Bounds.h"
#include "engine/render/Matrix4.h"
#include "engine/render/Ray.h"

namespace engine {

class Camera final : public Component {
    MANSION_COMPONENT(Camera, Component)

public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    static Camera* main();
    static std::vector<Camera*> allCameras();

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

    Vec3 WorldToScreenPoint(Vec3 world) const;
    // Depth 0 gives the camera's own position for a perspective camera, as all rays meet there.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // From the near plane through the screen point; screen.z is ignored.
    Ray ScreenPointToRay(Vec3 screen) const;
    Ray ScreenPointToRay(Vec2 screen) const { return ScreenPointToRay(Vec3{screen.x, screen.y, 0}); }
    // Whether any part of the box may be in view (between the clip planes and inside the
    // sides). Conservative near the frustum's edges, as the usual culling test is.
    bool IsVisible(const Bounds& worldBounds) const;

    // For the host's shaders, OpenGL conventions: camera space looks down -z (the world's
    // handedness flips, so front faces wind clockwise), clip depth runs -1 .. 1.
    Matrix4 worldToCameraMatrix() const;
    Matrix4 projectionMatrix() const;
    // The vertical field this view uses at its aspect [degrees] (see minHorizontalFieldOfView).
    float verticalFieldOfView() const;

    float fieldOfView = 60.0f;  // vertical [degrees], perspective only
    // [degrees] When above 0, a view narrower than this horizontally widens its vertical field
    // until it is not: together with fieldOfView it is the smallest view the camera shows at
    // any aspect, so a portrait window sees as much of the width as a landscape one sees of
    // the height, without the wide-angle stretch a fixed vertical field gives a wide window.
    float minHorizontalFieldOfView = 0.0f;
    float nearClipPlane = 0.3f;    // [units]
    float farClipPlane = 1000.0f;  // [units]
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height [units]
    // The view's size [pixels]; 0 on an axis takes the screen's.
    Vec2 pixelSize;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

private:
    Vec3 ToLocal(Vec3 world) const;
    // Half the view's width and height at distance 1 (perspective) or in units (orthographic).
    Vec2 HalfExtent() const;
};

}  // namespace engine
