/*
 * Visits the picture's name and tint after the base renderer's fields.
 */
#include "engine/render/SpriteRenderer.h"

namespace engine {

void SpriteRenderer::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "sprite", sprite_);
    Field(v, "color", color_);
}

}  // namespace engine
