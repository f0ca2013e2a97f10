#pragma once
// The unit primitives of MeshRenderer as GPU meshes (position + normal, indexed), sized as the
// renderer's header says: cube 1, sphere diameter 1, capsule and cylinder diameter 1 and
// height 2, plane 10 x 10 facing +y, quad 1 x 1 facing -z.
#include <GL/glew.h>

#include <array>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"

namespace desktop {

struct MeshData {
    std::vector<float> vertices;  // x y z nx ny nz
    std::vector<unsigned> indices;
    void Add(engine::Vec3 p, engine::Vec3 n);
};

// `lowDetail` gives fewer segments, for the small parts of character figures.
MeshData BuildPrimitive(engine::PrimitiveShape shape, bool lowDetail = false);

// What each drawn copy of a mesh carries, read by the shaders as per-instance attributes
// (locations 2 to 10): placement, the normals' matrix, colour, and four shading values
// (contact darkening base and height, floor boards on or off, glow).
struct MeshInstance {
    std::array<float, 16> model;
    std::array<float, 9> normal;
    std::array<float, 4> color;
    std::array<float, 4> shading;
};

class PrimitiveMeshes {
public:
    // The six shapes, then the low-detail sphere and capsule, then a skirt (a truncated cone,
    // 1 wide at the bottom, 0.44 at the top, 2 high, centred).
    static constexpr int kMeshCount = 9;
    static constexpr int kSkirt = 8;

    PrimitiveMeshes() = default;
    ~PrimitiveMeshes();
    PrimitiveMeshes(const PrimitiveMeshes&) = delete;
    PrimitiveMeshes& operator=(const PrimitiveMeshes&) = delete;

    static int MeshIndex(engine::PrimitiveShape shape, bool lowDetail);

    void Upload();
    // Uploads one more mesh (a model's piece); its index for DrawInstanced.
    int Add(const MeshData& data);
    // Uploads the instances; DrawInstanced then draws runs of them.
    void SetInstances(const std::vector<MeshInstance>& instances);
    // Draws instances [first, first + count) of the last SetInstances with mesh `mesh`.
    void DrawInstanced(int mesh, std::size_t first, std::size_t count) const;

private:
    struct Gpu {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
    };
    std::vector<Gpu> meshes_;
    GLuint instances_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace desktop
