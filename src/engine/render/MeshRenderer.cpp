/*
 * Gives each primitive its local box as a centre and half sizes, and visits the shape and model
 * path after the base fields.
 */
#include "engine/render/MeshRenderer.h"

namespace engine {

Bounds PrimitiveBounds(PrimitiveShape shape) {
    switch (shape) {
        case PrimitiveShape::Cube:
        case PrimitiveShape::Sphere:
            return {{}, {0.5f, 0.5f, 0.5f}};
        case PrimitiveShape::Capsule:
        case PrimitiveShape::Cylinder:
            // Half sizes: a height of 2 gives 1.0 in y.
            return {{}, {0.5f, 1.0f, 0.5f}};
        case PrimitiveShape::Plane:
            return {{}, {5.0f, 0.0f, 5.0f}};
        case PrimitiveShape::Quad:
            return {{}, {0.5f, 0.5f, 0.0f}};
    }
    return {};
}

void MeshRenderer::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "shape", shape);
    Field(v, "model", model);
}

}  // namespace engine
