#pragma once
// A surface look, shared by the renderers that list it: content/assets/<name>.json with
// {"type": "Material", "fields": {"color": "#RRGGBB"}}. Renderers hold references, so swapping
// a renderer's material never changes other renderers.
#include "engine/core/Asset.h"
#include "engine/core/Math.h"

namespace engine {

class Material final : public Asset {
    MANSION_ASSET(Material)

public:
    void Fields(FieldVisitor& v) override { Field(v, "color", color); }

    Color color;
};

}  // namespace engine
