/*
 * Loads glTF files into triangle meshes and a list of placed pieces, and remembers both successes
 * and failures by path. Get resolves the path and calls Read, which walks the scene's node tree,
 * multiplies transforms downwards and turns each triangle primitive into a mesh plus a piece. Read
 * numbers meshes by their place in a temporary list; Get then swaps those numbers for the ones the
 * shared mesh store returns. Nothing reaches that store until the whole file has been read, so a
 * file that fails halfway leaves no meshes behind.
 */
#include "ModelCache.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/core/Log.h"
#include "engine/scene/Content.h"

namespace desktop {
namespace {

using engine::Vec3;

// A full 16-number matrix takes precedence over separate parts. Its elements are copied in file
// order, which glTF defines as column by column, so Matrix4 must store them that way too.
engine::Matrix4 NodeMatrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        engine::Matrix4 m;
        for (std::size_t i = 0; i < 16; ++i) m.m[i] = static_cast<float>(n.matrix[i]);
        return m;
    }
    // Scale starts at 1 because glTF leaves out parts that have no effect, and a zero scale would
    // flatten the node to a point.
    Vec3 t, s{1, 1, 1};
    engine::Quat r;
    if (n.translation.size() == 3)
        t = {static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
             static_cast<float>(n.translation[2])};
    // glTF stores rotations as x, y, z, w, and the values are passed on in that order.
    if (n.rotation.size() == 4)
        r = {static_cast<float>(n.rotation[0]), static_cast<float>(n.rotation[1]),
             static_cast<float>(n.rotation[2]), static_cast<float>(n.rotation[3])};
    if (n.scale.size() == 3)
        s = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2])};
    return engine::Matrix4::TRS(t, r, s);
}

// The accessor's elements as floats (vectors of `width`), or false when it is not such data.
bool ReadFloats(const tinygltf::Model& m, int index, int width, std::vector<float>& out) {
    if (index < 0 || index >= static_cast<int>(m.accessors.size())) return false;
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
    // Integer or normalized data, another vector width, sparse storage and accessors without a
    // buffer view are refused rather than converted.
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT ||
        tinygltf::GetNumComponentsInType(a.type) != width || a.bufferView < 0 || a.sparse.isSparse)
        return false;
    const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    const tinygltf::Buffer& b = m.buffers[static_cast<std::size_t>(v.buffer)];
    // A stride of 0 means tightly packed, so three floats advance by 12 bytes. Interleaved data
    // gives its own larger stride.
    const std::size_t stride =
        v.byteStride != 0 ? v.byteStride : sizeof(float) * static_cast<std::size_t>(width);
    const std::size_t start = v.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a full stride: 10 vectors of three floats at
    // stride 24 from offset 0 need 24 * 9 + 12 = 228 bytes. The count test comes first because
    // count - 1 would wrap around at zero.
    if (a.count > 0 &&
        start + stride * (a.count - 1) + sizeof(float) * static_cast<std::size_t>(width) > b.data.size())
        return false;
    out.resize(a.count * static_cast<std::size_t>(width));
    for (std::size_t i = 0; i < a.count; ++i)
        std::memcpy(&out[i * static_cast<std::size_t>(width)], b.data.data() + start + i * stride,
                    sizeof(float) * static_cast<std::size_t>(width));
    return true;
}

// Widens 1, 2 or 4 byte indices to unsigned and refuses a value that is not below the vertex
// count, since Read uses them directly as array positions. On false, the output may be partly
// filled.
bool ReadIndices(const tinygltf::Model& m, int index, std::size_t vertices, std::vector<unsigned>& out) {
    // A primitive without an index accessor uses its vertices in order, so the list 0, 1, 2 and so
    // on is made up for it.
    if (index < 0) {
        out.resize(vertices);
        for (std::size_t i = 0; i < vertices; ++i) out[i] = static_cast<unsigned>(i);
        return true;
    }
    if (index >= static_cast<int>(m.accessors.size())) return false;
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
    if (a.bufferView < 0) return false;
    const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    const tinygltf::Buffer& b = m.buffers[static_cast<std::size_t>(v.buffer)];
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    if (size != 1 && size != 2 && size != 4) return false;
    const std::size_t stride = v.byteStride != 0 ? v.byteStride : static_cast<std::size_t>(size);
    const std::size_t start = v.byteOffset + a.byteOffset;
    if (a.count > 0 && start + stride * (a.count - 1) + static_cast<std::size_t>(size) > b.data.size())
        return false;
    out.resize(a.count);
    for (std::size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = b.data.data() + start + i * stride;
        std::uint32_t value = 0;
        if (size == 1) value = *p;
        if (size == 2) {
            std::uint16_t s = 0;
            // Copied rather than read through a cast pointer, as the byte offset need not be
            // aligned for the type.
            std::memcpy(&s, p, 2);
            value = s;
        }
        if (size == 4) std::memcpy(&value, p, 4);
        if (value >= vertices) return false;
        out[i] = value;
    }
    return true;
}

}  // namespace

// Appends to meshes and fills out as it goes, so after a false return both may hold part of the
// model and must be dropped. Get does this by passing locals.
bool ModelCache::Read(const std::string& file, std::vector<MeshData>& meshes, LoadedModel& out,
                      std::string& error) {
    tinygltf::Model model;
    tinygltf::TinyGLTF reader;
    std::string err, warn;
    // Only the exact ending ".glb" selects the binary reader; other names are read as JSON glTF.
    bool binary = file.size() > 4 && file.substr(file.size() - 4) == ".glb";
    bool ok = binary ? reader.LoadBinaryFromFile(&model, &err, &warn, file)
                     : reader.LoadASCIIFromFile(&model, &err, &warn, file);
    if (!ok) {
        // Line breaks in the reader's message are flattened so that the logged error stays on one
        // line.
        std::replace(err.begin(), err.end(), '\n', ' ');
        error = file + ": not a readable glTF 2.0 file (" + (err.empty() ? "no reason given" : err) + ")";
        return false;
    }
    out = {};
    bool any = false;
    // The box starts inside out, so the first vertex replaces both corners.
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    // Visits a node and then its children, depth first; a std::function is used because a lambda
    // cannot otherwise name itself. The depth limit ends the recursion when child links form a
    // loop. The first false stops the whole walk, with error already set.
    std::function<bool(int, const engine::Matrix4&, int)> visit = [&](int index,
                                                                      const engine::Matrix4& parent,
                                                                      int depth) {
        if (index < 0 || index >= static_cast<int>(model.nodes.size()) || depth > 64) {
            error = file + ": a node refers to node " + std::to_string(index) + ", which is not there";
            return false;
        }
        const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(index)];
        engine::Matrix4 world = parent * NodeMatrix(node);
        if (node.mesh >= 0) {
            if (node.mesh >= static_cast<int>(model.meshes.size())) {
                error = file + ": node '" + node.name + "' names a missing mesh";
                return false;
            }
            for (const tinygltf::Primitive& p :
                 model.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
                // A mode of -1 is an unset one and counts as triangles. Strips and fans are
                // skipped as well, because the code below reads indices strictly in threes.
                if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1)
                    continue;  // lines and points: not drawn
                std::vector<float> positions, normals;
                auto position = p.attributes.find("POSITION");
                if (position == p.attributes.end() || !ReadFloats(model, position->second, 3, positions)) {
                    error = file + ": node '" + node.name + "' has a primitive without float positions";
                    return false;
                }
                const std::size_t count = positions.size() / 3;
                std::vector<unsigned> indices;
                // A count that is not a multiple of 3 is refused too, since the normal loop reads
                // t, t + 1 and t + 2 without checking.
                if (!ReadIndices(model, p.indices, count, indices) || indices.size() % 3 != 0) {
                    error = file + ": node '" + node.name + "' has indices outside its vertices";
                    return false;
                }
                auto normal = p.attributes.find("NORMAL");
                if (normal == p.attributes.end() || !ReadFloats(model, normal->second, 3, normals) ||
                    normals.size() != positions.size()) {
                    // Faceted: each triangle's normal, summed at its corners.
                    normals.assign(positions.size(), 0.0f);
                    for (std::size_t t = 0; t < indices.size(); t += 3) {
                        auto at = [&](std::size_t k) {
                            return Vec3{positions[indices[t + k] * 3], positions[indices[t + k] * 3 + 1],
                                        positions[indices[t + k] * 3 + 2]};
                        };
                        // The cross product's length is twice the triangle's area, so large faces
                        // weigh more where triangles share a vertex. Corners (0,0,0), (1,0,0),
                        // (0,1,0) give (0,0,1). Lengths are normalized later, when the vertex is
                        // added.
                        Vec3 n = Cross(at(1) - at(0), at(2) - at(0));
                        for (std::size_t k = 0; k < 3; ++k)
                            for (std::size_t c = 0; c < 3; ++c)
                                normals[indices[t + k] * 3 + c] += std::array<float, 3>{n.x, n.y, n.z}[c];
                    }
                }
                MeshData data;
                Vec3 sum;
                for (std::size_t i = 0; i < count; ++i) {
                    Vec3 v{positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]};
                    Vec3 n{normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]};
                    // A zero normal, from a degenerate triangle or an unused vertex, has no
                    // direction to normalize, so straight up stands in.
                    data.Add(v, n.SqrLength() > 0 ? n.Normalized() : Vec3{0, 1, 0});
                    sum = sum + v;
                    // Only the bounds use the transformed point. The mesh and the glow centre stay
                    // in the node's own space, and piece.local carries the transform.
                    Vec3 w = world.MultiplyPoint3x4(v);
                    lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
                    hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
                }
                data.indices = std::move(indices);
                ModelPiece piece;
                // Taken before the push_back below, so the current size is the index this mesh
                // will get.
                piece.mesh = static_cast<int>(meshes.size());
                piece.local = world;
                piece.node = node.name;
                piece.glowCenter = count > 0 ? sum * (1.0f / static_cast<float>(count)) : Vec3{};
                if (p.material >= 0 && p.material < static_cast<int>(model.materials.size())) {
                    const tinygltf::Material& m = model.materials[static_cast<std::size_t>(p.material)];
                    const auto& c = m.pbrMetallicRoughness.baseColorFactor;
                    piece.material = m.name;
                    piece.color = {static_cast<float>(c[0]), static_cast<float>(c[1]),
                                   static_cast<float>(c[2]), static_cast<float>(c[3])};
                    // The strongest channel becomes the glow: an emissive factor of (0.2, 0.5,
                    // 0.1) gives 0.5.
                    if (m.emissiveFactor.size() == 3)
                        piece.glow = static_cast<float>(
                            std::max({m.emissiveFactor[0], m.emissiveFactor[1], m.emissiveFactor[2]}));
                } else {
                    piece.color = {0.8f, 0.8f, 0.8f, 1};
                }
                // One piece with alpha below 0.99 marks the whole model as translucent.
                out.translucent = out.translucent || piece.color.a < 0.99f;
                meshes.push_back(std::move(data));
                out.pieces.push_back(piece);
                any = true;
            }
        }
        for (int child : node.children)
            if (!visit(child, world, depth + 1)) return false;
        return true;
    };
    std::vector<int> roots;
    if (!model.scenes.empty()) {
        // The default scene is -1 when the file names none; that, or an index out of range, falls
        // back to the first scene.
        int scene = model.defaultScene >= 0 && model.defaultScene < static_cast<int>(model.scenes.size())
                        ? model.defaultScene
                        : 0;
        roots = model.scenes[static_cast<std::size_t>(scene)].nodes;
    } else {
        for (std::size_t i = 0; i < model.nodes.size(); ++i) roots.push_back(static_cast<int>(i));
    }
    for (int root : roots)
        if (!visit(root, engine::Matrix4::Identity(), 0)) return false;
    if (!any) {
        error = file + ": no triangles to draw";
        return false;
    }
    // Stored as centre and half size: corners (-1, 0, 0) and (3, 2, 4) give centre (1, 1, 2) and
    // half size (2, 1, 2).
    out.bounds = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
    return true;
}

// Returns a pointer into the cache, or null when the model cannot be loaded. A failed path is
// remembered, so it is neither read again nor logged again on later calls.
const LoadedModel* ModelCache::Get(const std::string& path) {
    if (auto it = loaded_.find(path); it != loaded_.end()) return &it->second;
    if (failed_.contains(path)) return nullptr;
    std::string why;
    std::optional<std::filesystem::path> file = engine::Content::Resolve(path, why);
    std::vector<MeshData> meshes;
    LoadedModel model;
    std::string error;
    if (!file) {
        error = "model '" + path + "': " + why;
    } else if (!Read(file->string(), meshes, model, error)) {
        error = "model '" + path + "': " + error;
    } else {
        // Replaces the index into the local list with the number from the mesh store. This must
        // happen before the model enters the cache, because the local list ends with this call.
        for (std::size_t i = 0; i < model.pieces.size(); ++i)
            model.pieces[i].mesh = meshes_.Add(meshes[static_cast<std::size_t>(model.pieces[i].mesh)]);
        return &loaded_.emplace(path, std::move(model)).first->second;
    }
    engine::Log::Error(error + "; drawn as its primitive");
    failed_[path] = true;
    return nullptr;
}

}  // namespace desktop
