/*
 * Keeps a shared list of enabled cameras, from which main() and allCameras() choose, and maps
 * points between world space, camera space and pixels. Point mapping, culling and the projection
 * matrix take the size of the view from HalfExtent() or verticalFieldOfView(), so they agree on
 * what is in view. Perspective scales the sides by depth; orthographic leaves them constant.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {
// Built on first use, so it exists by the time any camera registers. Entries are weak in effect: a
// Ref can turn null while still listed, so readers test it or erase it first.
std::vector<Ref<Camera>>& LiveCameras() {
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}
}  // namespace

// One pass: a tagged camera ends the search, and the first live one is remembered as the fallback.
// Null when no camera is live.
Camera* Camera::main() {
    Camera* first = nullptr;
    for (const Ref<Camera>& r : LiveCameras()) {
        Camera* c = r.get();
        if (c == nullptr || !c->isActiveAndEnabled()) continue;
        if (c->gameObject().CompareTag(kMainCameraTag)) return c;
        if (first == nullptr) first = c;
    }
    return first;
}

std::vector<Camera*> Camera::allCameras() {
    auto& live = LiveCameras();
    // Dropping null entries first lets the loop below dereference each one unchecked.
    std::erase_if(live, [](const Ref<Camera>& r) { return !r; });
    std::vector<Camera*> out;
    for (const Ref<Camera>& r : live)
        if (r->isActiveAndEnabled()) out.push_back(r.get());
    return out;
}

void Camera::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "fieldOfView", fieldOfView);
    Field(v, "minHorizontalFieldOfView", minHorizontalFieldOfView);
    Field(v, "nearClipPlane", nearClipPlane);
    Field(v, "farClipPlane", farClipPlane);
    Field(v, "orthographic", orthographic);
    Field(v, "orthographicSize", orthographicSize);
    Field(v, "pixelSize", pixelSize);
    Field(v, "backgroundColor", backgroundColor);
}

void Camera::OnEnable() {
    auto& live = LiveCameras();
    // Removing this camera's old entry before adding it prevents duplicates and puts a re-enabled
    // camera last in the order.
    std::erase_if(live, [this](const Ref<Camera>& r) { return !r || r.get() == this; });
    live.emplace_back(this);
}

void Camera::OnDisable() {
    std::erase_if(LiveCameras(), [this](const Ref<Camera>& r) { return !r || r.get() == this; });
}

int Camera::pixelWidth() const {
    // Each axis falls back to the screen on its own, and fractions are cut: 640.9 gives 640.
    return pixelSize.x >= 1 ? static_cast<int>(pixelSize.x) : Screen::width();
}

int Camera::pixelHeight() const {
    return pixelSize.y >= 1 ? static_cast<int>(pixelSize.y) : Screen::height();
}

Vec3 Camera::ToLocal(Vec3 world) const {
    const Transform& t = transform();
    return t.rotation().Inverse() * (world - t.position());
}

// Compares half-angle tangents, since width and height are proportional to those and not to the
// angles. With both fields at 60 and aspect 0.5, tan 30 = 0.577 becomes 1.155 after the division,
// giving about 98 degrees; at aspect 2 it becomes 0.289 and the plain 60 stays. The limit of 179
// keeps the half-angle under 90, where the tangent has no finite value.
float Camera::verticalFieldOfView() const {
    if (minHorizontalFieldOfView <= 0) return fieldOfView;
    float halfTan =
        std::max(std::tan(fieldOfView * kDeg2Rad * 0.5f),
                 std::tan(std::min(minHorizontalFieldOfView, 179.0f) * kDeg2Rad * 0.5f) / aspect());
    return 2.0f * std::atan(halfTan) * kRad2Deg;
}

Vec2 Camera::HalfExtent() const {
    float halfHeight = orthographic ? orthographicSize : std::tan(verticalFieldOfView() * kDeg2Rad * 0.5f);
    return {halfHeight * aspect(), halfHeight};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 local = ToLocal(world);
    Vec2 half = HalfExtent();
    float scale = 1.0f;
    if (!orthographic) {
        // A point in the camera's own plane has no projection; keep the result finite.
        float z = std::fabs(local.z) < 1e-6f ? std::copysign(1e-6f, local.z) : local.z;
        // Behind the camera this is negative and mirrors x and y, so a caller must check the
        // returned z before using the point.
        scale = 1.0f / z;
    }
    // Runs from -1 to 1 across the view: local x 1 at depth 2 with half.x 1 gives 0.5, which is
    // pixel 600 of 800.
    float nx = local.x * scale / half.x, ny = local.y * scale / half.y;
    return {(nx + 1.0f) * 0.5f * static_cast<float>(pixelWidth()),
            (ny + 1.0f) * 0.5f * static_cast<float>(pixelHeight()), local.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec2 half = HalfExtent();
    float nx = screen.x / static_cast<float>(pixelWidth()) * 2.0f - 1.0f;
    float ny = screen.y / static_cast<float>(pixelHeight()) * 2.0f - 1.0f;
    // Undoes the division by depth in WorldToScreenPoint.
    float scale = orthographic ? 1.0f : screen.z;
    Vec3 local{nx * half.x * scale, ny * half.y * scale, screen.z};
    const Transform& t = transform();
    return t.position() + t.rotation() * local;
}

Ray Camera::ScreenPointToRay(Vec3 screen) const {
    const Transform& t = transform();
    // For perspective the direction is the offset from the camera to this point, so nearClipPlane
    // must not be 0.
    Vec3 origin = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    if (orthographic) return {origin, t.forward()};
    return {origin, (origin - t.position()).Normalized()};
}

bool Camera::IsVisible(const Bounds& b) const {
    Vec3 lo = b.min(), hi = b.max();
    std::array<Vec3, 8> corners;
    // The bits of i pick the low or high side per axis: i = 5 takes hi.x, lo.y, hi.z.
    for (int i = 0; i < 8; ++i)
        corners[static_cast<std::size_t>(i)] =
            ToLocal({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    Vec2 half = HalfExtent();
    // Each plane as a test "inside"; the box is out when all corners fail one plane.
    auto outside = [&](auto&& inside) { return std::none_of(corners.begin(), corners.end(), inside); };
    if (outside([&](Vec3 p) { return p.z >= nearClipPlane; })) return false;
    if (outside([&](Vec3 p) { return p.z <= farClipPlane; })) return false;
    // Multiplying by depth, not dividing, means corners at or behind the camera need no special
    // case. With half.x 0.5, a corner at depth 10 may lie up to 5 to either side.
    auto sx = [&](Vec3 p) { return orthographic ? half.x : half.x * p.z; };
    auto sy = [&](Vec3 p) { return orthographic ? half.y : half.y * p.z; };
    if (outside([&](Vec3 p) { return p.x <= sx(p); })) return false;
    if (outside([&](Vec3 p) { return p.x >= -sx(p); })) return false;
    if (outside([&](Vec3 p) { return p.y <= sy(p); })) return false;
    if (outside([&](Vec3 p) { return p.y >= -sy(p); })) return false;
    return true;
}

Matrix4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // The translation acts first, moving the camera to the origin before the turn.
    Matrix4 inverse = Matrix4::Rotate(t.rotation().Inverse()) * Matrix4::Translate(-t.position());
    return Matrix4::Scale({1, 1, -1}) * inverse;
}

// Takes the widened vertical field, not fieldOfView, so the drawn image matches
// WorldToScreenPoint.
Matrix4 Camera::projectionMatrix() const {
    if (!orthographic)
        return Matrix4::Perspective(verticalFieldOfView(), aspect(), nearClipPlane, farClipPlane);
    Vec2 half = HalfExtent();
    return Matrix4::Orthographic(-half.x, half.x, -half.y, half.y, nearClipPlane, farClipPlane);
}

}  // namespace engine
