#pragma once
// A primitive solid drawn with its materials. Sizes are those of the unit primitives, before
// the object's scale: cube, sphere (diameter 1), capsule and cylinder (diameter 1, height 2,
// centred), plane (10 x 10 in x and z, facing +y) and quad (1 x 1 in x and y, facing -z).
//
// A renderer may name a model instead: a glTF 2.0 file in the content ("models/piano.glb"),
// drawn in the object's own space with the file's materials. The primitive stays what the
// engine knows of the object's extent (bounds), and what the host draws when the file is
// missing or broken, so a scene works before, and while, an artist replaces its models.
#include <array>
#include <span>
#include <string>

#include "engine/render/Renderer.h"

namespace engine {

enum class PrimitiveShape : std::uint8_t { Cube, Sphere, Capsule, Cylinder, Plane, Quad };

inline std::span<const char* const> EnumNames(PrimitiveShape*) {
    static constexpr std::array<const char*, 6> kNames{"Cube",     "Sphere", "Capsule",
                                                       "Cylinder", "Plane",  "Quad"};
    return kNames;
}

Bounds PrimitiveBounds(PrimitiveShape shape);

class MeshRenderer final : public Renderer {
    MANSION_COMPONENT(MeshRenderer, Renderer)

public:
    void Fields(FieldVisitor& v) override;
    Bounds localBounds() const override { return PrimitiveBounds(shape); }

    PrimitiveShape shape = PrimitiveShape::Cube;
    std::string model;  // content path of a glTF 2.0 file; empty: the primitive
};

}  // namespace engine
