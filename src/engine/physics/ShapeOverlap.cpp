/*
 * Decides whether two placed shapes touch or overlap. Spheres and capsules share one form, a
 * segment with a radius around it, and a sphere is the case where both segment ends coincide.
 * Overlaps picks the test from the two kinds: box pairs look for a separating axis, round pairs
 * compare the distance between their segments with the summed radii, and mixed pairs are worked
 * out in the box's own frame. Distances stay squared, so no square root is needed, and the
 * comparisons count bare contact as overlap.
 */
#include "engine/physics/ShapeOverlap.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Counters the rounding of near-parallel box axes, whose cross products are almost zero.
constexpr float kAxisEpsilon = 1e-6f;

float Sq(float v) {
    return v * v;
}

// Projects onto the box axes, which must be unit length and perpendicular for distances to survive
// the change of frame. The box then spans -half to half on each axis.
Vec3 ToLocal(const WorldShape& box, Vec3 p) {
    Vec3 d = p - box.center;
    return {Dot(d, box.axis[0]), Dot(d, box.axis[1]), Dot(d, box.axis[2])};
}

float Get(Vec3 v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

// An axis on which the point lies within the box adds nothing, so a point inside or on the surface
// gives 0.
float PointLocalBoxDistanceSq(Vec3 p, Vec3 half) {
    float d = 0;
    for (int i = 0; i < 3; ++i) d += Sq(std::max(std::abs(Get(p, i)) - Get(half, i), 0.0f));
    return d;
}

// Whether the local segment a-b touches the box [-half, half] (slab clipping).
bool SegmentHitsLocalBox(Vec3 a, Vec3 b, Vec3 half) {
    // The part of the segment still inside every slab so far, as fractions from a to b; starting
    // at 0..1 keeps hits beyond the ends out.
    float tmin = 0, tmax = 1;
    Vec3 d = b - a;
    for (int i = 0; i < 3; ++i) {
        float ai = Get(a, i), di = Get(d, i), hi = Get(half, i);
        // Parallel to this slab: dividing by di would blow up, and the start alone tells whether
        // the segment lies between the planes.
        if (std::abs(di) < 1e-12f) {
            if (ai < -hi || ai > hi) return false;
            continue;
        }
        // With ai = -2, di = 4 and hi = 1 the segment is inside from 0.25 to 0.75; a negative di
        // gives the two in reverse, hence the swap.
        float t1 = (-hi - ai) / di, t2 = (hi - ai) / di;
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    return true;
}

// Separating axis test: two boxes are apart exactly when their projections leave a gap on one of
// 15 axes, three from each box and nine cross products of their edges. Everything is expressed in
// a's frame, and the first gap found ends the test.
bool BoxesOverlap(const WorldShape& a, const WorldShape& b) {
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Dot(a.axis[i], b.axis[j]);
            absR[i][j] = std::abs(r[i][j]) + kAxisEpsilon;
        }
    Vec3 tw = b.center - a.center;
    float t[3] = {Dot(tw, a.axis[0]), Dot(tw, a.axis[1]), Dot(tw, a.axis[2])};
    float ha[3] = {a.half.x, a.half.y, a.half.z}, hb[3] = {b.half.x, b.half.y, b.half.z};

    for (int i = 0; i < 3; ++i) {
        float rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
        if (std::abs(t[i]) > ha[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
        if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + hb[j]) return false;
    }
    // Axes a_i x b_j.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // Box a's own axis i is perpendicular to the cross product, so only its other two half
            // extents count; the same goes for b's axis j.
            float ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
            float rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
            float dist = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::abs(dist) > ra + rb) return false;
        }
    }
    return true;
}

}  // namespace

WorldShape WorldShape::Box(Vec3 center, Quat rotation, Vec3 halfExtents) {
    WorldShape s;
    s.kind = Kind::Box;
    s.center = center;
    s.axis[0] = rotation * Vec3::Right();
    s.axis[1] = rotation * Vec3::Up();
    s.axis[2] = rotation * Vec3::Forward();
    s.half = halfExtents;
    return s;
}

WorldShape WorldShape::Sphere(Vec3 center, float radius) {
    WorldShape s;
    s.kind = Kind::Round;
    s.center = s.p0 = s.p1 = center;
    s.radius = radius;
    return s;
}

// The axis must be unit length. Height includes the caps, so height 2 with radius 0.5 puts the
// ends 0.5 either side of the center; a height below twice the radius clamps to a sphere.
WorldShape WorldShape::Capsule(Vec3 center, Vec3 axis, float radius, float height) {
    WorldShape s;
    s.kind = Kind::Round;
    s.center = center;
    float straight = std::max(height * 0.5f - radius, 0.0f);
    s.p0 = center - axis * straight;
    s.p1 = center + axis * straight;
    s.radius = radius;
    return s;
}

// Finds the fractions s and t of the closest points on the two segments. Segments shrunk to a
// point are handled first, since a and e are divisors further down.
float SegmentSegmentDistanceSq(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    constexpr float kTiny = 1e-12f;
    float s = 0, t = 0;
    if (a <= kTiny && e <= kTiny) return Dot(r, r);
    if (a <= kTiny) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = Dot(d1, r);
        if (e <= kTiny) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = Dot(d1, d2);
            float denom = a * e - b * b;
            // Parallel segments: any s works; start from p1 and let the clamps below settle it.
            s = denom > kTiny * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            // The best t for the chosen s. If it falls off the second segment, t is pinned to that
            // end and s must be solved again for it, or the pair would no longer be the closest.
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    Vec3 c1 = p1 + d1 * s, c2 = p2 + d2 * t;
    return (c1 - c2).SqrLength();
}

// Apart from the box, the closest points pair an end of the segment with the box, or the segment
// with one of the box's twelve edges; a face interior is never closer than both.
float SegmentBoxDistanceSq(Vec3 p, Vec3 q, const WorldShape& box) {
    Vec3 a = ToLocal(box, p), b = ToLocal(box, q), h = box.half;
    // Needed before the edge tests: a segment wholly inside, or passing through the middle of two
    // faces, comes near no edge yet is at distance 0.
    if (SegmentHitsLocalBox(a, b, h)) return 0;
    float best = std::min(PointLocalBoxDistanceSq(a, h), PointLocalBoxDistanceSq(b, h));
    for (int axis = 0; axis < 3; ++axis) {
        for (int corner = 0; corner < 4; ++corner) {
            // The two bits of corner choose the signs that place one of the four edges parallel to
            // this axis.
            float u = corner & 1 ? 1.0f : -1.0f, v = corner & 2 ? 1.0f : -1.0f;
            Vec3 e0, e1;
            switch (axis) {
                case 0:
                    e0 = {-h.x, u * h.y, v * h.z};
                    e1 = {h.x, u * h.y, v * h.z};
                    break;
                case 1:
                    e0 = {u * h.x, -h.y, v * h.z};
                    e1 = {u * h.x, h.y, v * h.z};
                    break;
                default:
                    e0 = {u * h.x, v * h.y, -h.z};
                    e1 = {u * h.x, v * h.y, h.z};
                    break;
            }
            best = std::min(best, SegmentSegmentDistanceSq(a, b, e0, e1));
        }
    }
    return best;
}

// Within `radius` of the box: the cheap rejections first, the full distance last.
bool RoundTouchesBox(const WorldShape& round, const WorldShape& box) {
    Vec3 a = ToLocal(box, round.p0), b = ToLocal(box, round.p1), h = box.half;
    float r = round.radius;
    for (int i = 0; i < 3; ++i) {
        // The extent of the round shape along this box axis, radius included; a gap here proves
        // separation, while an overlap proves nothing yet.
        float lo = std::min(Get(a, i), Get(b, i)) - r, hi = std::max(Get(a, i), Get(b, i)) + r;
        if (lo > Get(h, i) || hi < -Get(h, i)) return false;
    }
    float r2 = Sq(r);
    if (PointLocalBoxDistanceSq(a, h) <= r2 || PointLocalBoxDistanceSq(b, h) <= r2) return true;
    // For a sphere the point test above was already complete.
    if (round.p0 == round.p1) return false;
    return SegmentBoxDistanceSq(round.p0, round.p1, box) <= r2;
}

bool Overlaps(const WorldShape& a, const WorldShape& b) {
    using Kind = WorldShape::Kind;
    if (a.kind == Kind::Box && b.kind == Kind::Box) return BoxesOverlap(a, b);
    if (a.kind == Kind::Round && b.kind == Kind::Round)
        return SegmentSegmentDistanceSq(a.p0, a.p1, b.p0, b.p1) <= Sq(a.radius + b.radius);
    // RoundTouchesBox takes the round shape first, so the arguments are swapped when a is the box.
    return a.kind == Kind::Box ? RoundTouchesBox(b, a) : RoundTouchesBox(a, b);
}

}  // namespace engine
