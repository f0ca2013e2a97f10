#pragma once
// Paints the scene's interface from UiLayout::DrawList into an ImGui draw list: world labels
// and boards (price clocks, captions, the floating "$") projected through the camera, then the
// screen canvases — rounded panels with a soft shadow, images (pictures or tinted
// placeholders, with bar and radial fills), text with its rich-text runs and an outline for
// legibility. Buttons shrink while pressed and lift under the pointer; popups whose animator is
// in an opening or closing state scale and fade with it.
#include <imgui.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "SceneRenderer.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiLayout.h"

namespace engine {
class Button;
class GameObject;
class Graphic;
class Camera;
class Text;
class Image;
}  // namespace engine

namespace desktop {

class TextureCache;

struct UiFonts {
    ImFont* game = nullptr;  // labels and the HUD (large, bold)
    ImFont* tool = nullptr;  // the inspector
};

class UiPainter {
public:
    // `pixelsPerPoint`: drawable pixels per ImGui unit (the window's density).
    void Paint(ImDrawList& list, const engine::Camera* camera, int widthPixels, int heightPixels,
               float pixelsPerPoint, TextureCache& textures,
               const std::vector<PlaceholderLabel>& placeholders);

    void SetFonts(UiFonts fonts) { fonts_ = fonts; }
    const UiFonts& fonts() const { return fonts_; }
    void SetPressed(engine::Button* button) { pressed_ = button; }
    void SetHovered(engine::Button* button) { hovered_ = button; }
    // Popups (top-level elements with an animator of their own) that appeared on screen so far.
    std::uint64_t popupsOpened() const { return popupsOpened_; }

    // The visible scale and alpha an opening or closing popup has at its animator's state.
    struct PopEffect {
        float scale = 1;
        float alpha = 1;
    };
    static PopEffect PopupEffect(const std::string& stateName, float normalizedTime);

    // The symbol an emoji sprite without a picture shows for its mood ("emoji/heart_eyes": a red
    // heart); nothing for sprites that are no emoji.
    struct Glyph {
        std::string text;  // UTF-8
        ImVec4 color;
    };
    static std::optional<Glyph> EmojiGlyph(const std::string& sprite);
    // The card an interface image shows while its sprite has no picture: a colour of its own
    // for each name (so the performers of an unlock popup differ) and a symbol for what the
    // name says (a note for a musician or singer, a mood for an emoji), else none.
    struct Card {
        ImVec4 color;
        std::string symbol;  // UTF-8, may be empty
    };
    static Card PlaceholderCard(const std::string& sprite);

private:
    struct Quad {
        ImVec2 bl, tl, tr, br;  // ImGui coordinates (y down)
    };
    // What pressed buttons and animated popups above an element do to it: scalings about
    // their centres (innermost first), a fade and a shade.
    struct Effect {
        struct Scaling {
            ImVec2 center;
            float scale;
        };
        std::array<Scaling, 4> scalings{};
        int count = 0;
        float alpha = 1;
        float shade = 1;  // colour multiplier
        ImVec2 Apply(ImVec2 p) const;
    };

    bool ToQuad(const engine::UiDrawItem& item, const engine::Camera* camera, Quad& out,
                float& textScale) const;
    Effect EffectFor(const engine::Graphic& graphic);
    ImVec2 CenterOf(const engine::GameObject& element);
    void DrawPanel(ImDrawList& list, const Quad& q, ImVec4 color, bool backdrop) const;
    void DrawImage(ImDrawList& list, const Quad& q, const engine::Image& image, ImVec4 color,
                   TextureCache& textures) const;
    void DrawPlaceholderCard(ImDrawList& list, const Quad& q, const std::string& sprite, ImVec4 tint) const;
    void DrawText(ImDrawList& list, const Quad& q, const engine::Text& text, float pointsPerReference,
                  float alpha, float shade) const;
    ImVec2 ToPoints(engine::Vec3 screenPixels) const;

    UiFonts fonts_;
    engine::Ref<engine::Button> pressed_, hovered_;
    int width_ = 1, height_ = 1;
    float ppp_ = 1;
    std::vector<engine::UiDrawItem> items_;
    std::unordered_map<std::uint32_t, ImVec2> centers_;  // this frame's, by object handle

    // Windows that open without an animation of their own pop in: a canvas's top-level
    // element covering a fifth of it or more, from the frame it is first drawn.
    static constexpr double kAppearSeconds = 0.25;
    struct Shown {
        double since = 0;  // real clock [seconds]
        std::uint64_t lastFrame = 0;
        bool pops = false;
    };
    std::unordered_map<std::uint32_t, Shown> shown_;  // by object handle
    std::uint64_t paintFrame_ = 0;
    std::uint64_t popupsOpened_ = 0;
    double now_ = 0;
};

}  // namespace desktop
