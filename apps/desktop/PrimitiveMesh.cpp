/*
 * Builds the unit shapes on the CPU as interleaved positions and normals with triangle indices,
 * then gives each mesh its own vertex array on the GPU. Upload fills slots 0 to 8 in the order
 * that MeshIndex and kSkirt assume, so it has to run before any other mesh is added. For drawing,
 * SetInstances fills one buffer shared by the meshes, and DrawInstanced points a mesh's
 * per-instance attributes at a run inside it. These calls need a current OpenGL context.
 */
#include "PrimitiveMesh.h"

#include "GlProgram.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace desktop {
namespace {

using engine::Vec3;
constexpr float kTau = 2.0f * engine::kPi;

// The corners go round the quad in order, and the triangles share the diagonal from a to c.
// Dividing by 6 turns the count of floats into a count of vertices, so quads can be appended to a
// mesh that already has some.
void AddQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    auto base = static_cast<unsigned>(m.vertices.size() / 6);
    m.Add(a, n);
    m.Add(b, n);
    m.Add(c, n);
    m.Add(d, n);
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

MeshData Cube() {
    MeshData m;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float s : {-1.0f, 1.0f}) {
            // u x v points to the positive side of the axis for both values of s, so the face on
            // the negative side winds the other way. Drawing therefore relies on face culling
            // being off; the lighting uses n, not the winding.
            Vec3 n, u, v;
            if (axis == 0) n = {s, 0, 0}, u = {0, 1, 0}, v = {0, 0, 1};
            if (axis == 1) n = {0, s, 0}, u = {0, 0, 1}, v = {1, 0, 0};
            if (axis == 2) n = {0, 0, s}, u = {1, 0, 0}, v = {0, 1, 0};
            Vec3 c = n * h;
            AddQuad(m, c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h, n);
        }
    return m;
}

// A surface of revolution about y from a profile of (radius, y, normal radial, normal y).
struct ProfilePoint {
    float r, y, nr, ny;
};

// Each ring has segments + 1 vertices, the last lying on the first, so 28 segments make 29 per
// ring. Neighbouring rings are joined by two triangles per segment. A profile point of radius 0
// becomes a ring of coinciding vertices, and half the triangles next to it have no area.
void Revolve(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    auto base = static_cast<unsigned>(m.vertices.size() / 6);
    for (const ProfilePoint& p : profile)
        for (int s = 0; s <= segments; ++s) {
            float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
            float cx = std::cos(a), sz = std::sin(a);
            m.Add({p.r * cx, p.y, p.r * sz}, Vec3{p.nr * cx, p.ny, p.nr * sz}.Normalized());
        }
    auto ring = static_cast<unsigned>(segments + 1);
    for (unsigned i = 0; i + 1 < profile.size(); ++i)
        for (unsigned s = 0; s < static_cast<unsigned>(segments); ++s) {
            unsigned a = base + i * ring + s, b = a + ring;
            m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
}

MeshData Sphere(float radius, float halfGap, int segments, int rings) {
    // halfGap > 0 splits the sphere at the equator and moves the halves apart: a capsule.
    MeshData m;
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
        float t = engine::kPi * static_cast<float>(i) / static_cast<float>(rings);  // 0 at the bottom
        float ny = -std::cos(t), nr = std::sin(t);
        float y = ny * radius + (i * 2 < rings ? -halfGap : halfGap);
        // A capsule's equator ring is laid down twice, at -halfGap and +halfGap with level
        // normals, and the strip between the two is the straight side. This needs an even number
        // of rings: 14 has its equator at i = 7, and 6 at i = 3.
        if (halfGap > 0 && i * 2 == rings) {
            profile.push_back({nr * radius, -halfGap, nr, 0});
            profile.push_back({nr * radius, halfGap, nr, 0});
            continue;
        }
        profile.push_back({nr * radius, y, nr, ny});
    }
    Revolve(m, profile, segments);
    return m;
}

MeshData Cylinder() {
    MeshData m;
    // Side and caps are separate surfaces with vertices of their own, so that the rim keeps a hard
    // edge instead of blending the two normals.
    Revolve(m, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, 28);
    Revolve(m, {{0, 1, 0, 1}, {0.5f, 1, 0, 1}}, 28);
    Revolve(m, {{0.5f, -1, 0, -1}, {0, -1, 0, -1}}, 28);
    return m;
}

MeshData Skirt() {
    MeshData m;
    // The side's normal leans outwards by the slope: (radius change 0.28 over height 2).
    float ny = 0.28f / 2.0f;
    Revolve(m, {{0.5f, -1, 1, ny}, {0.22f, 1, 1, ny}}, 16);
    Revolve(m, {{0.5f, -1, 0, -1}, {0, -1, 0, -1}}, 16);
    return m;
}

}  // namespace

void MeshData::Add(engine::Vec3 p, engine::Vec3 n) {
    vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

MeshData BuildPrimitive(engine::PrimitiveShape shape, bool lowDetail) {
    using engine::PrimitiveShape;
    // Only the sphere and the capsule use these; the other shapes come out the same at either
    // detail.
    int segments = lowDetail ? 10 : 28, rings = lowDetail ? 6 : 14;
    switch (shape) {
        case PrimitiveShape::Cube:
            return Cube();
        case PrimitiveShape::Sphere:
            return Sphere(0.5f, 0, segments, rings);
        case PrimitiveShape::Capsule:
            return Sphere(0.5f, 0.5f, segments, rings);
        case PrimitiveShape::Cylinder:
            return Cylinder();
        case PrimitiveShape::Plane: {
            MeshData m;
            AddQuad(m, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
            return m;
        }
        case PrimitiveShape::Quad: {
            MeshData m;
            AddQuad(m, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, -1});
            return m;
        }
    }
    // Reached only by a value outside the enum.
    return Cube();
}

// The names are deleted in the current context, so this has to run while the one that made them
// still exists. Zero marks an object that was never made.
PrimitiveMeshes::~PrimitiveMeshes() {
    for (Gpu& g : meshes_) {
        if (g.vao != 0) glDeleteVertexArrays(1, &g.vao);
        if (g.vbo != 0) glDeleteBuffers(1, &g.vbo);
        if (g.ebo != 0) glDeleteBuffers(1, &g.ebo);
    }
    if (instances_ != 0) glDeleteBuffers(1, &instances_);
}

// The other shapes use their enum value as the index, which holds as long as the enum keeps its
// six shapes at 0 to 5, as Upload casts them.
int PrimitiveMeshes::MeshIndex(engine::PrimitiveShape shape, bool lowDetail) {
    if (lowDetail && shape == engine::PrimitiveShape::Sphere) return 6;
    if (lowDetail && shape == engine::PrimitiveShape::Capsule) return 7;
    return static_cast<int>(shape);
}

void PrimitiveMeshes::Upload() {
    glGenBuffers(1, &instances_);
    for (int i = 0; i < kMeshCount; ++i) {
        bool low = i >= 6;
        auto shape = low ? (i == 6 ? engine::PrimitiveShape::Sphere : engine::PrimitiveShape::Capsule)
                         : static_cast<engine::PrimitiveShape>(i);
        // Slot 8 also sets `shape` to the capsule above, but the skirt is chosen first and that
        // value is not used.
        Add(i == kSkirt ? Skirt() : BuildPrimitive(shape, low));
    }
}

int PrimitiveMeshes::Add(const MeshData& data) {
    Gpu& g = meshes_.emplace_back();
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // The vertex array remembers this binding, so DrawInstanced has only to bind the array. It
    // must still be bound here and be released before another index buffer is.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(unsigned)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), BufferOffset(3 * sizeof(float)));
    // Divisor 1 moves these on once per instance instead of once per vertex. Their pointers are
    // left to DrawInstanced, because they depend on where the run starts.
    for (GLuint location = 2; location <= 10; ++location) {
        glEnableVertexAttribArray(location);
        glVertexAttribDivisor(location, 1);
    }
    g.count = static_cast<GLsizei>(data.indices.size());
    glBindVertexArray(0);
    return static_cast<int>(meshes_.size() - 1);
}

void PrimitiveMeshes::SetInstances(const std::vector<MeshInstance>& instances) {
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    std::size_t bytes = instances.size() * sizeof(MeshInstance);
    if (bytes > capacity_) {
        // Growing at least twofold keeps a slowly rising count from reallocating every frame. An
        // instance is 33 floats, 132 bytes: after 10 of them (1320), an 11th needs 1452 and the
        // buffer grows to 2640.
        capacity_ = std::max(bytes, capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
}

void PrimitiveMeshes::DrawInstanced(int mesh, std::size_t first, std::size_t count) const {
    if (count == 0) return;
    const Gpu& g = meshes_[static_cast<std::size_t>(mesh)];
    glBindVertexArray(g.vao);
    // glVertexAttribPointer records the buffer bound at that moment, so this comes before the
    // pointers below.
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    // OpenGL 3.3 has no base instance: the run's start goes into the attribute offsets.
    const std::size_t base = first * sizeof(MeshInstance);
    // For first = 3 the base is 3 * 132 = 396 bytes, and the colour, which follows 25 floats, is
    // read from 396 + 100 = 496.
    constexpr auto stride = static_cast<GLsizei>(sizeof(MeshInstance));
    auto at = [base](std::size_t offset) { return BufferOffset(base + offset); };
    for (std::size_t c = 0; c < 4; ++c)
        glVertexAttribPointer(static_cast<GLuint>(2 + c), 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(MeshInstance, model) + c * 4 * sizeof(float)));
    for (std::size_t c = 0; c < 3; ++c)
        glVertexAttribPointer(static_cast<GLuint>(6 + c), 3, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(MeshInstance, normal) + c * 3 * sizeof(float)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, color)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, shading)));
    glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
}

}  // namespace desktop
