#pragma once
// The tool window (F1): the scene's objects as a tree, and the selected object's components
// with every field from their one field description, shown and edited live. Run-time state
// fields are marked as such; references and assets are shown by path and name.
#include <cstdint>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace desktop {

struct FrameStats;

// Draws and edits fields with ImGui widgets. Every field gets a row; changes are written
// straight into the member the description names.
class ImGuiFieldVisitor final : public engine::FieldVisitor {
public:
    void Visit(std::string_view name, bool& v, engine::FieldKind k) override;
    void Visit(std::string_view name, int& v, engine::FieldKind k) override;
    void Visit(std::string_view name, std::int64_t& v, engine::FieldKind k) override;
    void Visit(std::string_view name, float& v, engine::FieldKind k) override;
    void Visit(std::string_view name, double& v, engine::FieldKind k) override;
    void Visit(std::string_view name, std::string& v, engine::FieldKind k) override;
    void Visit(std::string_view name, engine::Vec2& v, engine::FieldKind k) override;
    void Visit(std::string_view name, engine::Vec3& v, engine::FieldKind k) override;
    void Visit(std::string_view name, engine::Quat& v, engine::FieldKind k) override;
    void Visit(std::string_view name, engine::Color& v, engine::FieldKind k) override;
    void VisitEnum(std::string_view name, int& v, std::span<const char* const> names,
                   engine::FieldKind k) override;
    void VisitRef(std::string_view name, engine::RefBase& ref, const engine::ComponentType* type,
                  engine::FieldKind k) override;
    void VisitAsset(std::string_view name, engine::AssetRefBase& ref, const engine::AssetType& type,
                    engine::FieldKind k) override;
    void VisitRecord(std::string_view name, void* record, void (*visitFields)(void*, engine::FieldVisitor&),
                     engine::FieldKind k) override;
    void VisitList(std::string_view name, engine::ListAdapter& list, engine::FieldKind k) override;

    int changes() const { return changes_; }  // edits made through this visitor

private:
    std::string Label(std::string_view name, engine::FieldKind k);
    void Changed(bool edited) { changes_ += edited ? 1 : 0; }
    int row_ = 0;
    int changes_ = 0;
};

class Inspector {
public:
    void Toggle() { open_ = !open_; }
    bool isOpen() const { return open_; }
    void SetOpen(bool open) { open_ = open; }
    void Select(engine::GameObject* object) { selected_ = object; }
    engine::GameObject* selected() const { return selected_.get(); }
    void Draw(const FrameStats& stats);

private:
    void Tree(engine::GameObject& o);
    void Details(engine::GameObject& o);
    bool open_ = false;
    engine::Ref<engine::GameObject> selected_;
    std::string filter_;
};

}  // namespace desktop
