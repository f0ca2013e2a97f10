#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Screen.h"

namespace engine {

void Canvas::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "renderMode", renderMode);
    Field(v, "referenceResolution", referenceResolution);
    Field(v, "matchWidthOrHeight", matchWidthOrHeight);
    Field(v, "sortingOrder", sortingOrder);
}

float Canvas::scaleFactor() const {
    if (isWorldSpace()) return 1.0f;
    float rw = std::max(referenceResolution.x, 1.0f), rh = std::max(referenceResolution.y, 1.0f);
    // Blending in log space keeps the scale of a screen twice as wide and half as high at 1.
    float logW = std::log2(static_cast<float>(Screen::width()) / rw);
    float logH = std::log2(static_cast<float>(Screen::height()) / rh);
    return std::exp2(Lerp(logW, logH, Clamp01(matchWidthOrHeight)));
}

Vec2 Canvas::size() const {
    if (isWorldSpace()) return referenceResolution;
    float s = scaleFactor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

}  // namespace engine
