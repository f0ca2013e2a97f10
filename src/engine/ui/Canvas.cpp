/*
 * Works out how many screen pixels one reference unit takes and how large the canvas is in those
 * units, reading the screen's size afresh on each call.
 */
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
    Field(v, "screenMatchMode", screenMatchMode);
    Field(v, "followOrientation", followOrientation);
    Field(v, "sortingOrder", sortingOrder);
}

Vec2 Canvas::effectiveReference() const {
    // At least 1 on each axis, so the ratios in scaleFactor never divide by zero.
    Vec2 r{std::max(referenceResolution.x, 1.0f), std::max(referenceResolution.y, 1.0f)};
    bool screenPortrait = Screen::height() > Screen::width();
    // A 1080x1920 reference becomes 1920x1080 on a wide screen; a square screen counts as wide
    // here.
    if (followOrientation && (r.y > r.x) != screenPortrait && r.x != r.y) return {r.y, r.x};
    return r;
}

float Canvas::scaleFactor() const {
    if (isWorldSpace()) return 1.0f;
    Vec2 r = effectiveReference();
    float rw = r.x, rh = r.y;
    if (screenMatchMode == CanvasMatchMode::Expand)
        return std::min(static_cast<float>(Screen::width()) / rw, static_cast<float>(Screen::height()) / rh);
    // Blending in log space keeps the scale of a screen twice as wide and half as high at 1.
    float logW = std::log2(static_cast<float>(Screen::width()) / rw);
    float logH = std::log2(static_cast<float>(Screen::height()) / rh);
    // For a 1080x1920 reference on a 2160x1920 screen the logs are 1 and 0; match 0.5 gives 2^0.5,
    // about 1.41.
    return std::exp2(Lerp(logW, logH, Clamp01(matchWidthOrHeight)));
}

Vec2 Canvas::size() const {
    if (isWorldSpace()) return referenceResolution;
    float s = scaleFactor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

}  // namespace engine
