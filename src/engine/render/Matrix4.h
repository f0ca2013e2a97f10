#pragma once
// A 4 x 4 matrix in column-major order (m[column * 4 + row]), the layout OpenGL takes as is.
#include <array>

#include "engine/core/Math.h"

namespace engine {

struct Matrix4 {
    std::array<float, 16> m{};

    static Matrix4 Identity();
    static Matrix4 Scale(Vec3 s);
    static Matrix4 Translate(Vec3 t);
    static Matrix4 Rotate(Quat q);
    static Matrix4 TRS(Vec3 t, Quat r, Vec3 s);
    // Clip-space projections with OpenGL conventions: the eye looks down -z, depth maps to -1 .. 1.
    static Matrix4 Perspective(float verticalFovDegrees, float aspect, float near, float far);
    static Matrix4 Orthographic(float left, float right, float bottom, float top, float near, float far);

    float& At(int row, int column) { return m[static_cast<std::size_t>(column) * 4 + static_cast<std::size_t>(row)]; }
    float At(int row, int column) const { return m[static_cast<std::size_t>(column) * 4 + static_cast<std::size_t>(row)]; }
    Matrix4 operator*(const Matrix4& o) const;
    // With the homogeneous divide (for projections).
    Vec3 MultiplyPoint(Vec3 p) const;
    // Affine part only (for placements).
    Vec3 MultiplyPoint3x4(Vec3 p) const;
};

}  // namespace engine
