/*
 * Lists the picture's fields for the visitor and keeps fill amounts set from code in range.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Image::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "sprite", sprite_);
    Field(v, "imageType", type);  // "type" names the component class in scene files
    Field(v, "fillMethod", fillMethod);
    Field(v, "fillOrigin", fillOrigin);
    Field(v, "fillClockwise", fillClockwise);
    Field(v, "fillAmount", fillAmount_);
}

// NaN is tested apart because std::clamp would hand it back unchanged.
void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

}  // namespace engine
