/*
 * Does the trigonometric work on rotations and converts colours to and from hex text. Euler
 * composes three axis turns and EulerAngles undoes that same order, so the two must change
 * together. Rotations built or blended here are normalised before they are returned, to keep
 * rounding from building up.
 */
#include "engine/core/Math.h"

#include <cstdio>

namespace engine {

Quat Quat::Euler(Vec3 d) {
    Quat qx = AngleAxis(d.x, Vec3::Right());
    Quat qy = AngleAxis(d.y, Vec3::Up());
    Quat qz = AngleAxis(d.z, Vec3::Forward());
    return (qy * qx * qz).Normalized();
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    // Normalized turns a near-zero vector into zero, so this catches a missing direction; the same
    // test on r catches an up parallel to forward.
    if (f.SqrLength() < 1e-10f) return Identity();
    Vec3 r = Cross(up, f).Normalized();
    if (r.SqrLength() < 1e-10f) r = Cross(Vec3::Forward(), f).Normalized();  // looking along up
    Vec3 u = Cross(f, r);
    // Rotation matrix with columns r, u, f to a quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // The branches keep the divisor s away from zero. Looking along -z gives m00 = -1, m11 = 1,
    // m22 = -1, trace -1: the first formula would divide by 0, while the m11 branch has s = 4 and
    // yields (0, 1, 0, 0), a half turn about y.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    float cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping b takes the shorter way round.
    if (cosom < 0) {
        cosom = -cosom;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float s0 = 1 - t, s1 = t;
    // Nearly equal rotations would divide by a sine close to 0, so they keep the linear weights
    // and rely on the final normalising.
    if (cosom < 0.9995f) {
        float omega = std::acos(cosom), sinom = std::sin(omega);
        s0 = std::sin((1 - t) * omega) / sinom;
        s1 = std::sin(t * omega) / sinom;
    }
    return Quat{s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w}
        .Normalized();
}

Vec3 Quat::EulerAngles() const {
    // Inverse of Euler(): y * x * z order.
    float sinx = 2 * (w * x - y * z);
    Vec3 e;
    // With x near 90 or -90 degrees, y and z turn about the same axis, so z is set to 0 and y
    // carries the whole turn.
    if (std::fabs(sinx) >= 0.9999f) {
        e.x = std::copysign(90.0f, sinx);
        e.y = std::atan2(-2 * (x * z - w * y), 1 - 2 * (y * y + z * z)) * kRad2Deg;
        e.z = 0;
    } else {
        e.x = std::asin(sinx) * kRad2Deg;
        e.y = std::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y)) * kRad2Deg;
        e.z = std::atan2(2 * (x * y + w * z), 1 - 2 * (x * x + z * z)) * kRad2Deg;
    }
    auto wrap = [](float a) {
        // fmod keeps the sign: -90 stays -90 and is then lifted to 270.
        a = std::fmod(a, 360.0f);
        return a < 0 ? a + 360.0f : a;
    };
    return {wrap(e.x), wrap(e.y), wrap(e.z)};
}

float Angle(Quat a, Quat b) {
    // The absolute value treats q and -q as equal, and min keeps a dot product rounded above 1
    // from making acos return NaN.
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

// out is written only on success, and six digits leave alpha at 255. Digits shift in four bits at
// a time: "8F" gives 8, then 8 * 16 + 15 = 143.
bool Color::FromHex(const std::string& text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        unsigned byte = 0;
        for (char c : text.substr(1 + i * 2, 2)) {
            byte <<= 4;
            if (c >= '0' && c <= '9') byte |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') byte |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') byte |= static_cast<unsigned>(c - 'A' + 10);
            else return false;
        }
        v[i] = byte;
    }
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

std::string Color::ToHex() const {
    // Rounds to the nearest step: 0.5 becomes 127.5, then 128, printed as 80. Clamping keeps each
    // channel to the two digits buf has room for.
    auto byte = [](float f) { return static_cast<unsigned>(std::lround(Clamp01(f) * 255.0f)); };
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(r), byte(g), byte(b), byte(a));
    return buf;
}

}  // namespace engine
