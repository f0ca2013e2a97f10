#pragma once
// Where an interface element sits inside its parent's rectangle and how big it is.
//
// The element's position is its Transform's local position (x, y) [reference units], measured
// from its anchor point in the parent's rectangle to its own pivot, so tweens and animations
// that move, scale or turn the Transform move the element. anchorMin and anchorMax are
// fractions of the parent's rectangle: equal, they pin the element to a point; apart, the
// element stretches with the parent by that span, plus sizeDelta. An element without a
// RectTransform fills its parent's rectangle.
#include "engine/core/Component.h"

namespace engine {

struct UiRect {
    Vec2 min, max;
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
};

class RectTransform final : public Component {
    MANSION_COMPONENT(RectTransform, Component)

public:
    void Fields(FieldVisitor& v) override;

    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);
    // The element's rectangle in its own space (the pivot at the origin), given the parent's
    // rectangle in the parent's space.
    UiRect RectIn(const UiRect& parent) const;
    // The pivot's position in the parent's space, without the anchored offset.
    Vec2 AnchorPointIn(const UiRect& parent) const;

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};  // [reference units]
};

}  // namespace engine
