/*
 * Keeps the material list and answers visibility by testing a world box, built from the subclass's
 * local box, against cameras.
 */
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace engine {

void Renderer::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "materials", materials_);
}

void Renderer::SetMaterial(AssetRef<Material> material) {
    // Only the first slot is replaced; later materials keep their places.
    if (materials_.empty()) materials_.push_back(std::move(material));
    else materials_.front() = std::move(material);
}

Color Renderer::MaterialColor() const {
    const Material* m = material();
    return m != nullptr ? m->color : Color{};
}

Bounds Renderer::bounds() const { return TransformBounds(transform(), localBounds()); }

bool Renderer::IsVisibleFrom(const Camera& camera) const {
    // The renderer's own state is tested first, so a hidden one costs no bounds.
    if (!enabled() || !gameObject().activeInHierarchy()) return false;
    return camera.isActiveAndEnabled() && camera.IsVisible(bounds());
}

bool Renderer::isVisible() const {
    if (!enabled() || !gameObject().activeInHierarchy()) return false;
    // Worked out once and shared by the whole camera loop.
    Bounds b = bounds();
    for (Camera* c : Camera::allCameras())
        if (c->IsVisible(b)) return true;
    return false;
}

}  // namespace engine
