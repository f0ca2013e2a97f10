#pragma once
// A container of interface elements, drawn as a plain rectangle of its colour. The default
// colour is fully transparent, so a bare panel only groups (and catches clicks).
#include "engine/ui/Graphic.h"

namespace engine {

class Panel final : public Graphic {
    MANSION_COMPONENT(Panel, Graphic)

public:
    Panel() { color_ = Color{1, 1, 1, 0}; }
};

}  // namespace engine
