/*
 * Stores a mesh name, its blend shapes and a settable local box, and reads or writes weights by
 * index or by name. Index calls pass through CheckIndex, name calls through IndexOf, which turns
 * the name into an index. Both share one flag, so after the first failure of either kind the
 * renderer logs no more.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

void SkinnedMeshRenderer::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "mesh", mesh_);
    Field(v, "blendShapes", blendShapes_);
    Field(v, "localBounds", localBounds_);
}

// A linear, case-sensitive search that logs nothing, so it suits asking whether a shape exists. Of
// two shapes with the same name, the lower index is returned.
int SkinnedMeshRenderer::GetBlendShapeIndex(std::string_view name) const {
    for (std::size_t i = 0; i < blendShapes_.size(); ++i)
        if (blendShapes_[i].name == name) return static_cast<int>(i);
    return -1;
}

const std::string& SkinnedMeshRenderer::GetBlendShapeName(int index) const {
    // Static, so the reference returned for a bad index outlives the call.
    static const std::string kNone;
    return CheckIndex(index, "GetBlendShapeName") ? blendShapes_[static_cast<std::size_t>(index)].name : kNone;
}

bool SkinnedMeshRenderer::CheckIndex(int index, const char* operation) const {
    // With 3 shapes, 0 to 2 pass while -1 and 3 fail.
    if (index >= 0 && index < blendShapeCount()) return true;
    if (!reportedBadIndex_) {
        reportedBadIndex_ = true;
        Log::Error("SkinnedMeshRenderer on '" + gameObject().Path() + "': " + operation + "(" +
                   std::to_string(index) + ") is out of range; mesh '" + mesh_ + "' has " +
                   std::to_string(blendShapes_.size()) + " blend shape(s)");
    }
    return false;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return CheckIndex(index, "GetBlendShapeWeight") ? blendShapes_[static_cast<std::size_t>(index)].weight : 0.0f;
}

bool SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (!CheckIndex(index, "SetBlendShapeWeight")) return false;
    blendShapes_[static_cast<std::size_t>(index)].weight = weight;
    return true;
}

int SkinnedMeshRenderer::IndexOf(std::string_view name, const char* operation) const {
    int i = GetBlendShapeIndex(name);
    // The index is returned either way, so callers must still test for -1 after the log has gone
    // quiet.
    if (i < 0 && !reportedBadIndex_) {
        reportedBadIndex_ = true;
        Log::Error("SkinnedMeshRenderer on '" + gameObject().Path() + "': " + operation + "(\"" + std::string(name) +
                   "\"): mesh '" + mesh_ + "' has no blend shape of that name");
    }
    return i;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(std::string_view name) const {
    int i = IndexOf(name, "GetBlendShapeWeight");
    return i >= 0 ? blendShapes_[static_cast<std::size_t>(i)].weight : 0.0f;
}

bool SkinnedMeshRenderer::SetBlendShapeWeight(std::string_view name, float weight) {
    int i = IndexOf(name, "SetBlendShapeWeight");
    if (i < 0) return false;
    blendShapes_[static_cast<std::size_t>(i)].weight = weight;
    return true;
}

int SkinnedMeshRenderer::AddBlendShape(std::string name, float weight) {
    // Growing the list may move its elements, so a reference from GetBlendShapeName must not be
    // kept across this call. Duplicate names are accepted.
    blendShapes_.push_back({std::move(name), weight});
    return blendShapeCount() - 1;
}

}  // namespace engine
