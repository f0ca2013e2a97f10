/*
 * Adds the colour and the click-catching flag to the base component's fields.
 */
#include "engine/ui/Graphic.h"

namespace engine {

void Graphic::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "color", color_);
    Field(v, "raycastTarget", raycastTarget);
}

}  // namespace engine
