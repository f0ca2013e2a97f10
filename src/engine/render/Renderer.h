#pragma once
// The base of everything the host draws in the world: an enabled flag (the component's own),
// a material list and world bounds. Visibility is worked out on request against the cameras
// that are live now, so game code may ask it at any point of the frame.
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"

namespace engine {

class Camera;

class Renderer : public Component {
    MANSION_COMPONENT(Renderer, Component)

public:
    void Fields(FieldVisitor& v) override;

    // A copy: changing it changes nothing until it is assigned back with SetMaterials.
    std::vector<AssetRef<Material>> materials() const { return materials_; }
    void SetMaterials(std::vector<AssetRef<Material>> materials) { materials_ = std::move(materials); }
    std::size_t materialCount() const { return materials_.size(); }
    // The first material; nullptr when the list is empty.
    Material* material() const { return materials_.empty() ? nullptr : materials_.front().get(); }
    void SetMaterial(AssetRef<Material> material);
    // What the host tints the shape with: the first material's colour, white without one.
    Color MaterialColor() const;

    // The drawn shape's box in the object's local space.
    virtual Bounds localBounds() const = 0;
    Bounds bounds() const;

    // Enabled, on an active object, and inside the view of at least one live camera.
    bool isVisible() const;
    bool IsVisibleFrom(const Camera& camera) const;

private:
    std::vector<AssetRef<Material>> materials_;
};

}  // namespace engine
