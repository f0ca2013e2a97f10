#pragma once
// A character mesh, named for the host, with the blend shapes the scene declares for it.
// Weights are percentages by convention (0 .. 100) but are not clamped: a caller that swings a
// shape back and forth overshoots by a frame's step and must read back what it wrote.
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

struct BlendShape {
    std::string name;
    float weight = 0;
    void Fields(FieldVisitor& v) {
        Field(v, "name", name);
        Field(v, "weight", weight);
    }
};

class SkinnedMeshRenderer final : public Renderer {
    MANSION_COMPONENT(SkinnedMeshRenderer, Renderer)

public:
    void Fields(FieldVisitor& v) override;
    Bounds localBounds() const override { return localBounds_; }
    void SetLocalBounds(Bounds b) { localBounds_ = b; }

    const std::string& mesh() const { return mesh_; }
    void SetMesh(std::string name) { mesh_ = std::move(name); }

    int blendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
    // -1 when the mesh has no shape of that name.
    int GetBlendShapeIndex(std::string_view name) const;
    const std::string& GetBlendShapeName(int index) const;
    // An index or name outside the mesh's shapes reads 0, writes nothing, and logs an error
    // once per renderer (a per-frame caller would otherwise flood the log).
    float GetBlendShapeWeight(int index) const;
    bool SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(std::string_view name) const;
    bool SetBlendShapeWeight(std::string_view name, float weight);

    // Scenes declare the shapes a mesh has; code may add them too (tests, generated content).
    int AddBlendShape(std::string name, float weight = 0);

private:
    bool CheckIndex(int index, const char* operation) const;
    int IndexOf(std::string_view name, const char* operation) const;

    std::string mesh_;
    std::vector<BlendShape> blendShapes_;
    Bounds localBounds_{{0, 1, 0}, {0.5f, 1, 0.5f}};  // a standing 2 m character, origin at the feet
    mutable bool reportedBadIndex_ = false;
};

}  // namespace engine
