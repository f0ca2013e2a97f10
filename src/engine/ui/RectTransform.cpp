/*
 * Computes an element's rectangle around its own pivot and the point in the parent from which its
 * position is measured.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Transform.h"

namespace engine {

namespace {
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

void RectTransform::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "anchorMin", anchorMin);
    Field(v, "anchorMax", anchorMax);
    Field(v, "pivot", pivot);
    Field(v, "sizeDelta", sizeDelta);
}

Vec2 RectTransform::anchoredPosition() const {
    Vec3 p = transform().localPosition();
    return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
    // The depth is read back first so that a move in the plane keeps it.
    Vec3 l = transform().localPosition();
    transform().SetLocalPosition({p.x, p.y, l.z});
}

UiRect RectTransform::RectIn(const UiRect& parent) const {
    // Anchors 0 and 1 in a parent 1080 wide with sizeDelta -40 give 1040; pivot 0.5 then spans
    // -520 to 520.
    Vec2 size = Mul(anchorMax - anchorMin, parent.size()) + sizeDelta;
    Vec2 min = Mul(pivot, size) * -1.0f;
    return {min, min + size};
}

Vec2 RectTransform::AnchorPointIn(const UiRect& parent) const {
    Vec2 a = anchorMin + Mul(anchorMax - anchorMin, pivot);
    return parent.min + Mul(a, parent.size());
}

}  // namespace engine
