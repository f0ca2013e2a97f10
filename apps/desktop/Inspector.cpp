/*
 * Draws the inspector window anew each frame: an object tree on top and the selected object's
 * details below. Tree sets the shared selection, and Details, drawn after it, shows a new choice
 * in the same frame. Details hands one field visitor to the components, whose Fields calls lead
 * back into the Visit overloads; these bind ImGui widgets directly to the members. Begin, tree,
 * indent and id calls must stay balanced on each path, because ImGui keeps them on stacks.
 */
#include "Inspector.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cfloat>

#include "DesktopApp.h"
#include "engine/core/Asset.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace desktop {
namespace {

const ImVec4 kDimColour{0.6f, 0.6f, 0.6f, 1};

std::string Str(std::string_view s) {
    return std::string(s);
}

}  // namespace

// ImGui hides what follows "##" but includes it in the widget's id, so two fields of the same name
// stay apart: "speed" as the fourth row becomes "speed##f3". The call advances row_, so a field
// needing its label twice must store it. Details makes a new visitor per frame, which restarts the
// numbering and gives the same fields the same ids.
std::string ImGuiFieldVisitor::Label(std::string_view name, engine::FieldKind k) {
    std::string label = name.empty() ? "item" : Str(name);
    if (k == engine::FieldKind::State) label += " (state)";
    return label + "##f" + std::to_string(row_++);
}

void ImGuiFieldVisitor::Visit(std::string_view name, bool& v, engine::FieldKind k) {
    Changed(ImGui::Checkbox(Label(name, k).c_str(), &v));
}
void ImGuiFieldVisitor::Visit(std::string_view name, int& v, engine::FieldKind k) {
    Changed(ImGui::DragInt(Label(name, k).c_str(), &v));
}
void ImGuiFieldVisitor::Visit(std::string_view name, std::int64_t& v, engine::FieldKind k) {
    Changed(ImGui::DragScalar(Label(name, k).c_str(), ImGuiDataType_S64, &v));
}
void ImGuiFieldVisitor::Visit(std::string_view name, float& v, engine::FieldKind k) {
    // Equal limits of 0 and 0 mean no limits to ImGui; 0.01 is the change per pixel dragged.
    Changed(ImGui::DragFloat(Label(name, k).c_str(), &v, 0.01f, 0, 0, "%.3f"));
}
void ImGuiFieldVisitor::Visit(std::string_view name, double& v, engine::FieldKind k) {
    Changed(
        ImGui::DragScalar(Label(name, k).c_str(), ImGuiDataType_Double, &v, 0.01f, nullptr, nullptr, "%.3f"));
}
void ImGuiFieldVisitor::Visit(std::string_view name, std::string& v, engine::FieldKind k) {
    Changed(ImGui::InputText(Label(name, k).c_str(), &v));
}
void ImGuiFieldVisitor::Visit(std::string_view name, engine::Vec2& v, engine::FieldKind k) {
    // ImGui receives a pointer to the first float and reads on from there, so x and y must be
    // adjacent floats. The Vec3 and Color overloads rely on the same layout, with three and four
    // floats.
    Changed(ImGui::DragFloat2(Label(name, k).c_str(), &v.x, 0.01f));
}
void ImGuiFieldVisitor::Visit(std::string_view name, engine::Vec3& v, engine::FieldKind k) {
    Changed(ImGui::DragFloat3(Label(name, k).c_str(), &v.x, 0.01f));
}
void ImGuiFieldVisitor::Visit(std::string_view name, engine::Quat& v, engine::FieldKind k) {
    // Shown as Euler angles; written back only when edited, so a quaternion is never rounded
    // by merely being looked at.
    engine::Vec3 e = v.EulerAngles();
    if (ImGui::DragFloat3(Label(name, k).c_str(), &e.x, 0.5f, 0, 0, "%.1f°")) {
        v = engine::Quat::Euler(e);
        Changed(true);
    }
}
void ImGuiFieldVisitor::Visit(std::string_view name, engine::Color& v, engine::FieldKind k) {
    Changed(ImGui::ColorEdit4(Label(name, k).c_str(), &v.r, ImGuiColorEditFlags_AlphaBar));
}
void ImGuiFieldVisitor::VisitEnum(std::string_view name, int& v, std::span<const char* const> names,
                                  engine::FieldKind k) {
    // A value outside the names is shown as "?" and stays as it is until an entry is picked.
    const char* current =
        v >= 0 && static_cast<std::size_t>(v) < names.size() ? names[static_cast<std::size_t>(v)] : "?";
    if (ImGui::BeginCombo(Label(name, k).c_str(), current)) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (ImGui::Selectable(names[i], static_cast<int>(i) == v)) {
                v = static_cast<int>(i);
                Changed(true);
            }
        ImGui::EndCombo();
    }
}
// Display only. A null type means the reference holds a game object, otherwise a component; the
// casts below depend on callers keeping to that. A reference that is set but finds no object is
// told apart from an empty one.
void ImGuiFieldVisitor::VisitRef(std::string_view name, engine::RefBase& ref,
                                 const engine::ComponentType* type, engine::FieldKind k) {
    std::string shown = "None";
    if (engine::Object* o = ref.GetObject()) {
        if (type == nullptr)
            shown = static_cast<engine::GameObject*>(o)->Path();
        else
            shown = static_cast<engine::Component*>(o)->gameObject().Path() + " (" + type->Name() + ")";
    } else if (ref.IsSet()) {
        shown = "Missing (destroyed)";
    }
    std::string label = Label(name, k);
    // TextColored prints its text literally, unlike widget labels, so the "##" part is cut off by
    // hand.
    ImGui::TextColored(kDimColour, "%s", label.substr(0, label.find("##")).c_str());
    ImGui::SameLine(ImGui::GetWindowContentRegionWidth() * 0.45f);
    ImGui::TextUnformatted(shown.c_str());
}
void ImGuiFieldVisitor::VisitAsset(std::string_view name, engine::AssetRefBase& ref,
                                   const engine::AssetType& type, engine::FieldKind k) {
    std::string label = Label(name, k);
    const auto& asset = ref.GetAsset();
    std::string shown = asset ? asset->name() + " (" + type.name + ")" : "None";
    ImGui::TextColored(kDimColour, "%s", label.substr(0, label.find("##")).c_str());
    ImGui::SameLine(ImGui::GetWindowContentRegionWidth() * 0.45f);
    ImGui::TextUnformatted(shown.c_str());
    // The longer id keeps this node apart from other rows, while only "fields" is shown. Edits
    // inside go into the asset object itself, not into the reference.
    if (asset && ImGui::TreeNode((label + "fields").c_str(), "fields")) {
        asset->Fields(*this);
        ImGui::TreePop();
    }
}
// The record's type is erased: only visitFields knows what the pointer refers to, so the two must
// come from the same caller. Nested fields are visited only while the node is open.
void ImGuiFieldVisitor::VisitRecord(std::string_view name, void* record,
                                    void (*visitFields)(void*, engine::FieldVisitor&), engine::FieldKind k) {
    if (ImGui::TreeNode(Label(name, k).c_str())) {
        visitFields(record, *this);
        ImGui::TreePop();
    }
}
void ImGuiFieldVisitor::VisitList(std::string_view name, engine::ListAdapter& list, engine::FieldKind k) {
    std::string label = Label(name, k);
    std::string shown = label.substr(0, label.find("##")) + " [" + std::to_string(list.Size()) + "]";
    // The id is the label without the count, so the node stays open when the list grows or
    // shrinks. Size is read again on each pass of the loop for the same reason.
    if (ImGui::TreeNode(label.c_str(), "%s", shown.c_str())) {
        for (std::size_t i = 0; i < list.Size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            ImGui::TextColored(kDimColour, "[%zu]", i);
            ImGui::Indent();
            list.VisitElement(i, *this, k);
            ImGui::Unindent();
            ImGui::PopID();
        }
        ImGui::TreePop();
    }
}

void Inspector::Draw(const FrameStats& stats) {
    if (!open_) return;
    // Position and size apply only when ImGui has no stored layout for this window, so the user's
    // own arrangement wins.
    ImGui::SetNextWindowPos({12, 12}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({460, 620}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.93f);
    // Begin returns false when the window is collapsed, yet End is still required. Passing open_
    // lets the window's close button clear it.
    if (!ImGui::Begin("Inspector (F1)", &open_)) {
        ImGui::End();
        return;
    }
    ImGui::Text("%.1f fps  update %.2f ms  render %.2f ms", stats.fps, stats.updateMs, stats.renderMs);
    ImGui::Text("scene '%s'  %zu objects  game time %.1f s  time scale %.2f",
                engine::Engine::Get().activeSceneName().c_str(), engine::Engine::Get().Objects().size(),
                engine::Time::time(), engine::Time::timeScale());
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##filter", "filter objects by name", &filter_);
    ImGui::BeginChild("tree", {0, ImGui::GetContentRegionAvail().y * 0.4f}, true);
    for (engine::SceneSlot slot : {engine::SceneSlot::Active, engine::SceneSlot::Persistent})
        for (engine::GameObject* root : engine::Engine::Get().Roots(slot)) Tree(*root);
    ImGui::EndChild();
    ImGui::BeginChild("details", {0, 0}, true);
    // The selection is a Ref, so a selected object that has been destroyed reads as null and the
    // hint appears instead.
    if (engine::GameObject* o = selected_.get())
        Details(*o);
    else
        ImGui::TextColored(kDimColour, "Select an object above.");
    ImGui::EndChild();
    ImGui::End();
}

void Inspector::Tree(engine::GameObject& o) {
    const auto& children = o.transform().children();
    // The filter is a case-sensitive substring test on the object's own name, not on its path.
    bool matches = filter_.empty() || o.name().find(filter_) != std::string::npos;
    if (!filter_.empty()) {
        // Filtering shows a flat list of the matching objects.
        if (matches &&
            ImGui::Selectable((o.Path() + "##" + std::to_string(o.handle().index)).c_str(), selected_ == &o))
            selected_ = &o;
        // Children are searched even when their parent does not match. The loop walks a copy of
        // the child list, so a change to that list cannot upset the iteration.
        for (engine::Transform* c : std::vector<engine::Transform*>(children)) Tree(c->gameObject());
        return;
    }
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (children.empty()) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_ == &o) flags |= ImGuiTreeNodeFlags_Selected;
    if (!o.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, kDimColour);
    // The nodes below share the string id "object", so the handle index tells them apart; a
    // renamed object also keeps its open state.
    ImGui::PushID(static_cast<int>(o.handle().index));
    // A stand-in whose contents are built when it is first shown says so instead of looking empty.
    bool open =
        ImGui::TreeNodeEx("object", flags, o.IsBuilt() ? "%s" : "%s (not built yet)", o.name().c_str());
    if (!o.activeInHierarchy()) ImGui::PopStyleColor();
    // A click on the arrow only folds or unfolds; a click elsewhere on the row selects.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = &o;
    if (open) {
        for (engine::Transform* c : std::vector<engine::Transform*>(children)) Tree(c->gameObject());
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void Inspector::Details(engine::GameObject& o) {
    ImGui::TextUnformatted(o.Path().c_str());
    bool active = o.activeSelf();
    // The checkbox edits a local copy and the change goes through SetActive, so the object can
    // react to it. SetEnabled is used the same way for components below.
    if (ImGui::Checkbox("active", &active)) o.SetActive(active);
    ImGui::SameLine();
    ImGui::TextColored(kDimColour, "tag %s  layer %d", o.tag().c_str(), o.layer());
    if (!o.IsBuilt())
        ImGui::TextColored(kDimColour, "Its components and children are built when it is first active.");
    ImGuiFieldVisitor visitor;
    int index = 0;
    for (const auto& c : o.components()) {
        // Two components of one type have the same header text, so the position in the list
        // supplies the distinct id.
        ImGui::PushID(index++);
        bool isTransform = c.get() == &o.transform();
        bool open = ImGui::CollapsingHeader(c->Type().Name().c_str(), ImGuiTreeNodeFlags_DefaultOpen);
        // The transform gets no on/off box; it is recognised by address, not by type.
        if (!isTransform) {
            ImGui::SameLine(ImGui::GetWindowContentRegionWidth() - 70);
            bool enabled = c->enabled();
            if (ImGui::Checkbox("on", &enabled)) c->SetEnabled(enabled);
        }
        if (open) {
            ImGui::Indent();
            c->Fields(visitor);
            ImGui::Unindent();
        }
        ImGui::PopID();
    }
}

}  // namespace desktop
