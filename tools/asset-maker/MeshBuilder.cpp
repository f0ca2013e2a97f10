/*
 * Builds triangle meshes out of simple shapes and writes them to a binary glTF file. Each shape
 * method of Part picks the surface of its material, sends its points and normals through a Place
 * and appends them with Surface::Add. The methods keep the index of the first vertex they add and
 * reach the others by offset, so vertices must be added in exactly the order the index code
 * expects. Sphere and Cylinder only make a profile and hand it to Lathe. WriteGlb comes last and
 * needs each material a part uses to be listed in the model.
 */
#include "MeshBuilder.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace assets {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180.0f;

// A positive angle turns +z towards +x: at 90 degrees (0, 0, 1) becomes (1, 0, 0).
V3 RotateY(V3 p, float degrees) {
    float c = std::cos(degrees * kDeg), s = std::sin(degrees * kDeg);
    return {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
}
// A positive angle turns +y towards +z: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
V3 RotateX(V3 p, float degrees) {
    float c = std::cos(degrees * kDeg), s = std::sin(degrees * kDeg);
    return {p.x, c * p.y - s * p.z, s * p.y + c * p.z};
}

}  // namespace

V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(V3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
// A vector of almost no length yields straight up instead of a division by zero. Box has to work
// around this when it has no bevel.
V3 Normalize(V3 v) {
    float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 1e-9f ? v * (1.0f / l) : V3{0, 1, 0};
}
V3 Cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The order matters. With scale 2, heading 90 and move (1, 0, 0), the point (0, 0, 1) goes to (0,
// 0, 2), then (2, 0, 0), then (3, 0, 0); moving first would also scale and turn the offset.
V3 Place::Point(V3 p) const {
    p = {p.x * scale.x, p.y * scale.y, p.z * scale.z};
    return RotateY(RotateX(p, tilt), heading) + move;
}

// The move is left out because a direction has no position. Each scale component is a divisor and
// must not be zero.
V3 Place::Normal(V3 n) const {
    // Inverse-transpose of a scale: divide.
    n = {n.x / scale.x, n.y / scale.y, n.z / scale.z};
    return Normalize(RotateY(RotateX(n, tilt), heading));
}

// Returns the vertex's index within this surface alone, starting at 0. Both arrays grow by three
// floats together, and WriteGlb relies on that when it gives them the same vertex count.
unsigned Surface::Add(V3 p, V3 n) {
    positions.insert(positions.end(), {p.x, p.y, p.z});
    normals.insert(normals.end(), {n.x, n.y, n.z});
    return static_cast<unsigned>(positions.size() / 3 - 1);
}

void Part::Lathe(const std::string& material, const std::vector<std::array<float, 2>>& profile, int segments,
                 const Place& at) {
    // The first use of a material name creates its surface; later shapes with that name add to the
    // same one.
    Surface& s = surfaces[material];
    const std::size_t n = profile.size();
    // The outward normal of each profile segment in the (radius, height) plane.
    std::vector<std::array<float, 2>> segNormal(n > 0 ? n - 1 : 0);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        float dr = profile[i + 1][0] - profile[i][0], dy = profile[i + 1][1] - profile[i][1];
        float l = std::hypot(dr, dy);
        // The segment's direction turned by a quarter: a wall going up (0, 1) gets (1, 0), away
        // from the axis, and a floor going outward (1, 0) gets (0, -1), down. A repeated point has
        // no direction and is marked with (0, 0).
        segNormal[i] = l > 1e-7f ? std::array<float, 2>{dy / l, -dr / l} : std::array<float, 2>{0, 0};
    }
    // A segment's end takes the average with its neighbour when they meet smoothly.
    auto endNormal = [&](std::size_t seg, std::size_t neighbour) {
        std::array<float, 2> a = segNormal[seg];
        // Catches both ends of the profile: past the last segment, and before the first, where i -
        // 1 wraps round to a huge unsigned value.
        if (neighbour >= segNormal.size()) return a;
        std::array<float, 2> b = segNormal[neighbour];
        // 0.75 is the cosine of about 41 degrees; a sharper bend keeps its own normal and shows as
        // an edge. A repeated point's (0, 0) gives a product of 0, so it always makes a crease.
        if (a[0] * b[0] + a[1] * b[1] < 0.75f) return a;
        float l = std::hypot(a[0] + b[0], a[1] + b[1]);
        return std::array<float, 2>{(a[0] + b[0]) / l, (a[1] + b[1]) / l};
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (segNormal[i][0] == 0 && segNormal[i][1] == 0) continue;
        std::array<std::array<float, 2>, 2> normal{endNormal(i, i - 1), endNormal(i, i + 1)};
        if (i == 0) normal[0] = segNormal[i];
        unsigned base = 0;
        // One column more than there are segments: the last lies on the first but has its own
        // vertices to close the ring. With 8 segments a strip has 9 columns, 18 vertices and 16
        // triangles.
        for (int k = 0; k <= segments; ++k) {
            float a = 2 * kPi * static_cast<float>(k) / static_cast<float>(segments);
            float c = std::cos(a), sn = std::sin(a);
            for (int e = 0; e < 2; ++e) {
                const auto& p = profile[i + static_cast<std::size_t>(e)];
                const auto& nm = normal[static_cast<std::size_t>(e)];
                unsigned v =
                    s.Add(at.Point({p[0] * c, p[1], p[0] * sn}), at.Normal({nm[0] * c, nm[1], nm[0] * sn}));
                if (k == 0 && e == 0) base = v;
            }
        }
        for (int k = 0; k < segments; ++k) {
            // Each column added its lower vertex and then its upper one, so a and a + 1 are this
            // column and b and b + 1 the next.
            unsigned a = base + static_cast<unsigned>(k) * 2, b = a + 2;
            s.indices.insert(s.indices.end(), {a, a + 1, b + 1, a, b + 1, b});
        }
    }
}

void Part::Extrude(const std::string& material, const std::vector<std::array<float, 2>>& outline, float y0,
                   float y1, const Place& at) {
    Surface& s = surfaces[material];
    const std::size_t n = outline.size();
    V3 centre;
    // The mean of the outline points becomes the hub of both caps' triangle fans, so each outline
    // point must be visible from it in a straight line.
    for (const auto& p : outline) centre = centre + V3{p[0], 0, p[1]} * (1.0f / static_cast<float>(n));
    for (float y : {y0, y1}) {
        // Comparing with y1 tells the top cap from the bottom one, so the two heights must differ.
        // The caps have their own vertices with vertical normals, which keeps the rim sharp
        // against the sides.
        V3 up{0, y == y1 ? 1.0f : -1.0f, 0};
        unsigned c = s.Add(at.Point({centre.x, y, centre.z}), at.Normal(up));
        unsigned first = 0;
        for (std::size_t i = 0; i < n; ++i) {
            unsigned v = s.Add(at.Point({outline[i][0], y, outline[i][1]}), at.Normal(up));
            if (i == 0) first = v;
        }
        for (std::size_t i = 0; i < n; ++i) {
            unsigned a = first + static_cast<unsigned>(i), b = first + static_cast<unsigned>((i + 1) % n);
            if (y == y1)
                s.indices.insert(s.indices.end(), {c, b, a});
            else
                s.indices.insert(s.indices.end(), {c, a, b});
        }
    }
    // Sides: each vertex's normal is the average of its two edges' when they meet gently.
    std::vector<V3> edgeNormal(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = outline[i];
        const auto& b = outline[(i + 1) % n];
        edgeNormal[i] = Normalize({b[1] - a[1], 0, -(b[0] - a[0])});
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t j = (i + 1) % n;
        auto vertexNormal = [&](std::size_t v, std::size_t edge) {
            // Vertex v lies between edge v - 1 and edge v; adding n first keeps the unsigned index
            // from wrapping at vertex 0.
            V3 a = edgeNormal[(v + n - 1) % n], b = edgeNormal[v];
            // 0.8 is the cosine of about 37 degrees. A regular outline of 12 points turns 30
            // degrees at each corner (0.87) and is smoothed; one of 8 turns 45 degrees (0.71) and
            // keeps flat sides.
            if (a.x * b.x + a.z * b.z < 0.8f) return edgeNormal[edge];
            return Normalize(a + b);
        };
        V3 ni = vertexNormal(i, i), nj = vertexNormal(j, i);
        unsigned q = s.Add(at.Point({outline[i][0], y0, outline[i][1]}), at.Normal(ni));
        s.Add(at.Point({outline[i][0], y1, outline[i][1]}), at.Normal(ni));
        s.Add(at.Point({outline[j][0], y1, outline[j][1]}), at.Normal(nj));
        s.Add(at.Point({outline[j][0], y0, outline[j][1]}), at.Normal(nj));
        s.indices.insert(s.indices.end(), {q, q + 2, q + 1, q, q + 3, q + 2});
    }
}

void Part::Box(const std::string& material, V3 size, float bevel, const Place& at) {
    Surface& s = surfaces[material];
    V3 h = size * 0.5f;
    // The bevel cannot exceed half the shortest side, or the inner box used below would turn
    // inside out.
    float r = std::clamp(bevel, 0.0f, std::min({h.x, h.y, h.z}));
    // Samples along one face axis: dense where the edge rounds off, none needed between.
    auto samples = [r](float half) {
        if (r <= 0) return std::vector<float>{-half, half};
        std::vector<float> out;
        // The tangents space the rounding evenly by angle, and 45 degrees lands on the box's edge,
        // where the next face takes over. For a half size of 1 and a bevel of 0.2 the samples are
        // -1, -0.883, -0.8, 0.8, 0.883 and 1.
        for (float phi : {45.0f, 22.5f}) out.push_back(-half + r - r * std::tan(phi * kDeg));
        out.push_back(-half + r);
        out.push_back(half - r);
        for (float phi : {22.5f, 45.0f}) out.push_back(half - r + r * std::tan(phi * kDeg));
        return out;
    };
    struct Face {
        int axis;  // the face's normal axis
        float sign;
    };
    const Face faces[] = {{0, 1}, {0, -1}, {1, 1}, {1, -1}, {2, 1}, {2, -1}};
    const float half[3] = {h.x, h.y, h.z};
    for (const Face& f : faces) {
        // Taking the other two axes in cyclic order makes u cross v point along the positive face
        // axis, so the sign alone decides the winding.
        int u = (f.axis + 1) % 3, v = (f.axis + 2) % 3;
        std::vector<float> su = samples(half[u]), sv = samples(half[v]);
        unsigned base = 0;
        for (std::size_t i = 0; i < su.size(); ++i)
            for (std::size_t j = 0; j < sv.size(); ++j) {
                float p[3];
                p[f.axis] = f.sign * half[f.axis];
                p[u] = su[i];
                p[v] = sv[j];
                float inner[3], d[3];
                for (int k = 0; k < 3; ++k) {
                    // The point is pulled into a box smaller by r and pushed out again by r along
                    // the difference. With half size 1 and bevel 0.2, the edge point (1, 1) goes
                    // to (0.8, 0.8) and ends at (0.941, 0.941). Both faces at an edge compute the
                    // same point, so no gap opens.
                    inner[k] = std::clamp(p[k], -(half[k] - r), half[k] - r);
                    d[k] = p[k] - inner[k];
                }
                V3 dir = Normalize({d[0], d[1], d[2]});
                V3 pos = r > 0 ? V3{inner[0], inner[1], inner[2]} + dir * r : V3{p[0], p[1], p[2]};
                // Without a bevel the inner point equals the point itself and Normalize would
                // answer "up" for all six faces, so the face's own normal is set here.
                if (r <= 0) {
                    float nn[3] = {0, 0, 0};
                    nn[f.axis] = f.sign;
                    dir = {nn[0], nn[1], nn[2]};
                }
                unsigned id = s.Add(at.Point(pos), at.Normal(dir));
                if (i == 0 && j == 0) base = id;
            }
        const auto cols = static_cast<unsigned>(sv.size());
        for (unsigned i = 0; i + 1 < su.size(); ++i)
            for (unsigned j = 0; j + 1 < cols; ++j) {
                unsigned a = base + i * cols + j, b = a + cols;
                // Wind so the front faces outward whichever face this is.
                if (f.sign > 0)
                    s.indices.insert(s.indices.end(), {a, b, b + 1, a, b + 1, a + 1});
                else
                    s.indices.insert(s.indices.end(), {a, b + 1, b, a, a + 1, b + 1});
            }
    }
}

void Part::Sphere(const std::string& material, float radius, int segments, const Place& at) {
    std::vector<std::array<float, 2>> profile;
    // Lathe smooths between rings only when they turn by less than about 41 degrees. Four rings
    // turn 45 degrees each and show as bands; 10 segments or more give at least five rings and a
    // smooth sphere.
    int rings = std::max(4, segments / 2);
    for (int i = 0; i <= rings; ++i) {
        float a = -kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(rings);
        profile.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    // The cosine at the poles is not exactly zero in floats, so both ends are put on the axis to
    // close the sphere.
    profile.front()[0] = 0;
    profile.back()[0] = 0;
    Lathe(material, profile, segments, at);
}

// The profile runs out along the bottom, up the wall and back in along the top. The repeated
// points add no strip of their own. The base stands at y = 0, whereas Box and Sphere are centred
// on the origin.
void Part::Cylinder(const std::string& material, float radius, float height, int segments, const Place& at) {
    Lathe(material, {{0, 0}, {radius, 0}, {radius, 0}, {radius, height}, {radius, height}, {0, height}},
          segments, at);
}

// The reference points into a vector, so finish with it before the next Add, which may move the
// parts.
Part& Model::Add(const std::string& name) {
    parts.push_back({name, {}});
    return parts.back();
}

bool WriteGlb(const Model& model, const std::string& path, std::string& error) {
    tinygltf::Model out;
    out.asset.version = "2.0";
    out.asset.generator = "mansion-assets";
    std::map<std::string, int> materialIndex;
    for (const Material& m : model.materials) {
        tinygltf::Material g;
        g.name = m.name;
        g.pbrMetallicRoughness.baseColorFactor = {m.color[0], m.color[1], m.color[2], m.color[3]};
        g.pbrMetallicRoughness.metallicFactor = m.metallic;
        g.pbrMetallicRoughness.roughnessFactor = m.roughness;
        g.emissiveFactor = {m.emissive[0], m.emissive[1], m.emissive[2]};
        // glTF ignores alpha in its default opaque mode, so a see-through colour has to ask for
        // blending.
        if (m.color[3] < 1) g.alphaMode = "BLEND";
        materialIndex[m.name] = static_cast<int>(out.materials.size());
        out.materials.push_back(g);
    }
    tinygltf::Buffer buffer;
    // Returns where the data begins and pads the end to a multiple of 4, so the next block starts
    // aligned as glTF demands. The view's length is the unpadded size.
    auto append = [&buffer](const void* data, std::size_t bytes) {
        std::size_t offset = buffer.data.size();
        buffer.data.resize(offset + bytes);
        std::memcpy(buffer.data.data() + offset, data, bytes);
        while (buffer.data.size() % 4 != 0) buffer.data.push_back(0);
        return offset;
    };
    auto view = [&out](std::size_t offset, std::size_t bytes, int target) {
        tinygltf::BufferView v;
        v.buffer = 0;
        v.byteOffset = offset;
        v.byteLength = bytes;
        v.target = target;
        out.bufferViews.push_back(v);
        return static_cast<int>(out.bufferViews.size() - 1);
    };
    tinygltf::Scene scene;
    for (const Part& part : model.parts) {
        tinygltf::Mesh mesh;
        mesh.name = part.name;
        for (const auto& [material, s] : part.surfaces) {
            auto found = materialIndex.find(material);
            // Checked before the empty surface is skipped, so an undeclared material fails the
            // write even if nothing was drawn with it.
            if (found == materialIndex.end()) {
                error = "part '" + part.name + "' uses the undeclared material '" + material + "'";
                return false;
            }
            if (s.indices.empty()) continue;
            tinygltf::Primitive p;
            p.mode = TINYGLTF_MODE_TRIANGLES;
            p.material = found->second;
            // Per-axis bounds, with i % 3 choosing x, y or z. glTF requires them for positions, so
            // only that stream receives them below.
            std::vector<double> lo(3, std::numeric_limits<double>::max()),
                hi(3, -std::numeric_limits<double>::max());
            for (std::size_t i = 0; i < s.positions.size(); ++i) {
                lo[i % 3] = std::min(lo[i % 3], static_cast<double>(s.positions[i]));
                hi[i % 3] = std::max(hi[i % 3], static_cast<double>(s.positions[i]));
            }
            const std::size_t vertices = s.positions.size() / 3;
            struct Stream {
                const std::vector<float>* data;
                const char* attribute;
            };
            for (const Stream& st : {Stream{&s.positions, "POSITION"}, Stream{&s.normals, "NORMAL"}}) {
                std::size_t bytes = st.data->size() * sizeof(float);
                tinygltf::Accessor a;
                a.bufferView = view(append(st.data->data(), bytes), bytes, TINYGLTF_TARGET_ARRAY_BUFFER);
                a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
                a.count = vertices;
                a.type = TINYGLTF_TYPE_VEC3;
                if (st.data == &s.positions) {
                    a.minValues = lo;
                    a.maxValues = hi;
                }
                // The size before the push is the index the new accessor will have; meshes and
                // nodes are numbered the same way.
                p.attributes[st.attribute] = static_cast<int>(out.accessors.size());
                out.accessors.push_back(a);
            }
            // The indices can be written as they are, because each surface becomes a primitive
            // with its own vertex accessors and counts from 0.
            std::size_t bytes = s.indices.size() * sizeof(unsigned);
            tinygltf::Accessor a;
            a.bufferView = view(append(s.indices.data(), bytes), bytes, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
            a.count = s.indices.size();
            a.type = TINYGLTF_TYPE_SCALAR;
            p.indices = static_cast<int>(out.accessors.size());
            out.accessors.push_back(a);
            mesh.primitives.push_back(p);
        }
        // The node carries no transform: each Place has already been applied to the vertices.
        tinygltf::Node node;
        node.name = part.name;
        node.mesh = static_cast<int>(out.meshes.size());
        out.meshes.push_back(mesh);
        scene.nodes.push_back(static_cast<int>(out.nodes.size()));
        out.nodes.push_back(node);
    }
    // The buffer is copied into the model, so this must wait until all parts have been appended.
    // The views already refer to it as buffer 0.
    out.buffers.push_back(buffer);
    out.scenes.push_back(scene);
    out.defaultScene = 0;
    tinygltf::TinyGLTF writer;
    // The flags embed images and buffers, turn off pretty printing and choose the binary form, so
    // the result is one self-contained file.
    if (!writer.WriteGltfSceneToFile(&out, path, true, true, false, true)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace assets
