#pragma once
// The base of the interface elements the host draws: a colour (its alpha fades the element
// and everything it draws) and whether it catches clicks. Placement is told in UiLayout.h.
#include "engine/core/Component.h"

namespace engine {

class Graphic : public Component {
    MANSION_COMPONENT(Graphic, Component)

public:
    void Fields(FieldVisitor& v) override;

    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }

    // Clicks that land on a raycast target go to the nearest Button at or above it, or nowhere:
    // a popup's background keeps clicks off what lies under it.
    bool raycastTarget = true;

protected:
    Color color_;
};

}  // namespace engine
