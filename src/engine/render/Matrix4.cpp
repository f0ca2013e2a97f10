/*
 * Builds placement and projection matrices and applies them to points as column vectors. In a
 * product the right-hand factor acts first, and translation sits in the last column. Perspective
 * puts depth in w, which MultiplyPoint divides by.
 */
#include "engine/render/Matrix4.h"

#include <cmath>

namespace engine {

Matrix4 Matrix4::Identity() {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) r.At(i, i) = 1;
    return r;
}

Matrix4 Matrix4::Scale(Vec3 s) {
    Matrix4 r = Identity();
    r.At(0, 0) = s.x;
    r.At(1, 1) = s.y;
    r.At(2, 2) = s.z;
    return r;
}

Matrix4 Matrix4::Translate(Vec3 t) {
    Matrix4 r = Identity();
    r.At(0, 3) = t.x;
    r.At(1, 3) = t.y;
    r.At(2, 3) = t.z;
    return r;
}

Matrix4 Matrix4::Rotate(Quat q) {
    Matrix4 r = Identity();
    // A matrix's columns are the images of the unit axes, so rotating the axes yields the rotation
    // part.
    Vec3 cols[3] = {q * Vec3::Right(), q * Vec3::Up(), q * Vec3::Forward()};
    for (int c = 0; c < 3; ++c) {
        r.At(0, c) = cols[c].x;
        r.At(1, c) = cols[c].y;
        r.At(2, c) = cols[c].z;
    }
    return r;
}

// Scaling comes first, along the object's own axes, and the offset last, so neither scale nor
// rotation changes it.
Matrix4 Matrix4::TRS(Vec3 t, Quat q, Vec3 s) { return Translate(t) * Rotate(q) * Scale(s); }

Matrix4 Matrix4::Perspective(float fov, float aspect, float near, float far) {
    float f = 1.0f / std::tan(fov * kDeg2Rad * 0.5f);
    Matrix4 r;
    r.At(0, 0) = f / aspect;
    r.At(1, 1) = f;
    // With near 1 and far 3 these two terms are -2 and -3: z = -1 gives -1 / 1 = -1, and z = -3
    // gives 3 / 3 = 1. near must be above 0 and differ from far.
    r.At(2, 2) = (far + near) / (near - far);
    r.At(2, 3) = 2.0f * far * near / (near - far);
    // Makes w equal to -z, the distance in front of the eye.
    r.At(3, 2) = -1.0f;
    return r;
}

// Each axis is scaled to length 2, then shifted to centre on 0: left -2 and right 6 give 0.25 and
// -0.5, so -2 maps to -1 and 6 to 1.
Matrix4 Matrix4::Orthographic(float l, float rt, float b, float t, float n, float f) {
    Matrix4 r = Identity();
    r.At(0, 0) = 2.0f / (rt - l);
    r.At(1, 1) = 2.0f / (t - b);
    r.At(2, 2) = -2.0f / (f - n);
    r.At(0, 3) = -(rt + l) / (rt - l);
    r.At(1, 3) = -(t + b) / (t - b);
    r.At(2, 3) = -(f + n) / (f - n);
    return r;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += At(row, k) * o.At(k, col);
            r.At(row, col) = s;
        }
    return r;
}

Vec3 Matrix4::MultiplyPoint(Vec3 p) const {
    float x = At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3);
    float y = At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3);
    float z = At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3);
    float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
    // A point in the eye's plane has no projection; it comes back undivided instead of infinite.
    if (std::fabs(w) < 1e-12f) return {x, y, z};
    return {x / w, y / w, z / w};
}

Vec3 Matrix4::MultiplyPoint3x4(Vec3 p) const {
    return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
            At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
            At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
}

}  // namespace engine
