#pragma once
// A primitive solid drawn with its materials. Sizes are those of the unit primitives, before
// the object's scale: cube, sphere (diameter 1), capsule and cylinder (diameter 1, height 2,
// centred), plane (10 x 10 in x and z, facing +y) and quad (1 x 1 in x and y, facing -z).
#include <array>
#include <span>

#include "engine/render/Renderer.h"

namespace engine {

enum class PrimitiveShape : std::uint8_t { Cube, Sphere, Capsule, Cylinder, Plane, Quad };

inline std::span<const char* const> EnumNames(PrimitiveShape*) {
    static constexpr std::array<const char*, 6> kNames{"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};
    return kNames;
}

Bounds PrimitiveBounds(PrimitiveShape shape);

class MeshRenderer final : public Renderer {
    MANSION_COMPONENT(MeshRenderer, Renderer)

public:
    void Fields(FieldVisitor& v) override;
    Bounds localBounds() const override { return PrimitiveBounds(shape); }

    PrimitiveShape shape = PrimitiveShape::Cube;
};

}  // namespace engine
