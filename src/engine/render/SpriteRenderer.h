#pragma once
// A flat picture in the world, 1 x 1 units in the object's x-y plane before scale. Sprites are
// named; the host looks for content/sprites/<name>.png and draws a tinted placeholder card
// with the name when there is none. The colour multiplies the picture; its alpha fades it.
#include <string>

#include "engine/render/Renderer.h"

namespace engine {

class SpriteRenderer final : public Renderer {
    MANSION_COMPONENT(SpriteRenderer, Renderer)

public:
    void Fields(FieldVisitor& v) override;
    Bounds localBounds() const override { return {{}, {0.5f, 0.5f, 0.0f}}; }

    const std::string& sprite() const { return sprite_; }
    void SetSprite(std::string name) { sprite_ = std::move(name); }
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }

private:
    std::string sprite_;
    Color color_;
};

}  // namespace engine
