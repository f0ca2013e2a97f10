/*
 * Paints the game's interface into an ImGui draw list: panels, images and texts on the screen or
 * on boards in the world, plus symbols for emoji sprites without a picture. Paint drives it all:
 * it fetches the layout's items, orders the world boards by depth, projects each item to a quad,
 * collects the press, hover and popup effects of its ancestors and passes the result to the
 * matching Draw method. Frame size, scale, clock and frame number are members set at the start of
 * Paint, and the helpers depend on them. Drawing coordinates are ImGui points with y downward.
 */
#include "UiPainter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "TextureCache.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"

namespace desktop {
namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

ImVec2 Lerp2(ImVec2 a, ImVec2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
ImVec2 Add(ImVec2 a, ImVec2 b) {
    return {a.x + b.x, a.y + b.y};
}

// Clamps because shading can push a channel past 1, as the hover factor of 1.06 does to a white
// button.
ImU32 Pack(ImVec4 c) {
    return ImGui::ColorConvertFloat4ToU32({std::clamp(c.x, 0.f, 1.f), std::clamp(c.y, 0.f, 1.f),
                                           std::clamp(c.z, 0.f, 1.f), std::clamp(c.w, 0.f, 1.f)});
}
ImVec4 Shaded(ImVec4 c, float f) {
    return {c.x * f, c.y * f, c.z * f, c.w};
}
ImVec4 WithAlpha(ImVec4 c, float a) {
    return {c.x, c.y, c.z, a};
}
// Rec. 709 weights applied to the stored values as they are. DrawText splits light from dark at
// 0.42: pure green (0.72) counts as light, pure red (0.21) as dark.
float Luminance(ImVec4 c) {
    return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z;
}

// Runs from 0 to 1 but overshoots on the way, peaking at about 1.10 near x = 0.58, which gives
// popups their bounce.
float EaseOutBack(float x) {
    constexpr float c1 = 1.70158f, c3 = c1 + 1;
    float t = x - 1;
    return 1 + c3 * t * t * t + c1 * t * t;
}

// Near enough to a rectangle to draw as a rounded one (a label seen at a slant is not quite).
bool AxisAligned(const auto& q) {
    // Allows a slant of 4% of the shorter side, but at least 0.75 points: a 200 x 50 quad may be
    // off by just under 2 points.
    float tolerance =
        std::max(0.75f, 0.04f * std::min(std::fabs(q.tr.x - q.tl.x), std::fabs(q.bl.y - q.tl.y)));
    return std::fabs(q.bl.x - q.tl.x) < tolerance && std::fabs(q.tl.y - q.tr.y) < tolerance &&
           std::fabs(q.tr.x - q.br.x) < tolerance && std::fabs(q.bl.y - q.br.y) < tolerance;
}

// A point of the quad from its own coordinates (u right, v up, both 0 .. 1).
ImVec2 At(const auto& q, float u, float v) {
    // Bilinear between the four corners, so (0.5, 0.5) is their average even when the quad is
    // slanted.
    ImVec2 bottom = Lerp2(q.bl, q.br, u), top = Lerp2(q.tl, q.tr, u);
    return Lerp2(bottom, top, v);
}

// A filled polygon given in the quad's own coordinates, as a fan around (cu, cv). The texture
// coordinates follow the quad, so a picture is cut rather than squeezed.
void Fan(ImDrawList& list, const auto& q, float cu, float cv, const std::vector<ImVec2>& uv, ImU32 color,
         ImTextureID texture, bool textured) {
    // The fan does not close itself: n rim points give n - 1 triangles, so a full disc must repeat
    // its first point at the end. Three points take 6 indices and 4 vertices, and PrimReserve has
    // to be told exactly that.
    if (uv.size() < 2) return;
    // Untextured fans sample the white pixel of the font atlas, so they rely on the atlas being
    // the list's current texture.
    ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    if (textured) list.PushTextureID(texture);
    auto count = static_cast<int>(uv.size());
    list.PrimReserve((count - 1) * 3, count + 1);
    auto vertex = [&](float u, float v) {
        ImVec2 t = textured ? ImVec2{u, 1 - v} : white;
        list.PrimWriteVtx(At(q, u, v), t, color);
    };
    // Read after PrimReserve, which may restart the numbering when 16-bit indices run out, and
    // before the first vertex, since each one written advances it.
    auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
    vertex(cu, cv);
    for (const ImVec2& p : uv) vertex(p.x, p.y);
    for (int i = 0; i + 1 < count; ++i) {
        list.PrimWriteIdx(base);
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + i));
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 + i));
    }
    if (textured) list.PopTextureID();
}

}  // namespace

std::optional<UiPainter::Glyph> UiPainter::EmojiGlyph(const std::string& sprite) {
    auto has = [&sprite](const char* word) { return sprite.find(word) != std::string::npos; };
    // One of these three words must appear before a mood is looked for, so a plain "star" sprite
    // is no emoji. Matching is by substring and case-sensitive.
    if (!has("emoji") && !has("emote") && !has("mood")) return std::nullopt;
    struct Mood {
        const char* word;
        const char* text;  // UTF-8
        ImVec4 color;
    };
    static const Mood kMoods[] = {
        {"heart", "\u2665", {0.89f, 0.16f, 0.3f, 1}},  {"love", "\u2665", {0.89f, 0.16f, 0.3f, 1}},
        {"star", "\u2605", {0.96f, 0.7f, 0.12f, 1}},   {"clap", "\u2726", {0.95f, 0.55f, 0.15f, 1}},
        {"party", "\u266A", {0.55f, 0.25f, 0.75f, 1}}, {"music", "\u266A", {0.55f, 0.25f, 0.75f, 1}},
        {"fire", "\u2739", {0.93f, 0.35f, 0.1f, 1}},   {"yawn", "z z", {0.45f, 0.45f, 0.6f, 1}},
        {"sleep", "z z", {0.45f, 0.45f, 0.6f, 1}},     {"sad", "\u2639", {0.3f, 0.45f, 0.8f, 1}},
        {"angry", "\u2639", {0.85f, 0.2f, 0.15f, 1}},  {"happy", "\u263A", {0.95f, 0.65f, 0.1f, 1}},
        {"smile", "\u263A", {0.95f, 0.65f, 0.1f, 1}},  {"money", "$", {0.2f, 0.65f, 0.3f, 1}},
        {"cash", "$", {0.2f, 0.65f, 0.3f, 1}},         {"dollar", "$", {0.2f, 0.65f, 0.3f, 1}},
    };
    // The first entry in table order wins: "sad_heart_emoji" gets the heart. An emoji name that
    // matches no entry falls back to the smiling face.
    for (const Mood& m : kMoods)
        if (has(m.word)) return Glyph{m.text, m.color};
    return Glyph{"\u263A", {0.95f, 0.65f, 0.1f, 1}};
}

UiPainter::Card UiPainter::PlaceholderCard(const std::string& sprite) {
    // FNV-1a of the name picks the hue; saturation and value stay where white text reads well.
    std::uint32_t h = 2166136261u;
    // Unsigned overflow is part of the hash. The same name gives the same colour in every run.
    for (unsigned char c : sprite) h = (h ^ c) * 16777619u;
    Card card;
    ImGui::ColorConvertHSVtoRGB(static_cast<float>(h % 360) / 360.0f, 0.42f, 0.58f, card.color.x,
                                card.color.y, card.color.z);
    card.color.w = 1;
    if (std::optional<Glyph> emoji = EmojiGlyph(sprite)) {
        card.symbol = emoji->text;
        return card;
    }
    auto has = [&sprite](const char* word) { return sprite.find(word) != std::string::npos; };
    static const std::pair<const char*, const char*> kRoles[] = {
        {"sing", "\u266A"},    {"violin", "\u266B"}, {"piano", "\u266B"}, {"pianist", "\u266B"},
        {"guitar", "\u266B"},  {"sax", "\u266B"},    {"cello", "\u266B"}, {"harp", "\u266B"},
        {"band", "\u266B"},    {"music", "\u266B"},  {"dj", "\u266B"},    {"danc", "\u2726"},
        {"bartend", "\u2666"}, {"waiter", "\u2666"}, {"vip", "\u2605"},   {"star", "\u2605"},
    };
    // Order decides here as well: "singing_star" gets the note, as "sing" comes before "star".
    // Without a match the symbol stays empty and the card plain.
    for (const auto& [word, symbol] : kRoles)
        if (has(word)) {
            card.symbol = symbol;
            break;
        }
    return card;
}

void UiPainter::DrawPlaceholderCard(ImDrawList& list, const Quad& q, const std::string& sprite,
                                    ImVec4 tint) const {
    Card card = PlaceholderCard(sprite);
    DrawPanel(list, q, {card.color.x * tint.x, card.color.y * tint.y, card.color.z * tint.z, tint.w}, false);
    if (card.symbol.empty() || fonts_.game == nullptr) return;
    // Sides are measured along the quad's edges, so a board seen at a slant gets a symbol that
    // fits its foreshortened card. Below 6 points the symbol is left out.
    float w = std::hypot(q.tr.x - q.tl.x, q.tr.y - q.tl.y), h = std::hypot(q.tl.x - q.bl.x, q.tl.y - q.bl.y);
    float size = std::min(w, h) * 0.6f;
    if (size < 6) return;
    ImVec2 extent = fonts_.game->CalcTextSizeA(size, FLT_MAX, 0, card.symbol.c_str());
    ImVec2 c = At(q, 0.5f, 0.5f);
    list.AddText(fonts_.game, size, {c.x - extent.x * 0.5f, c.y - extent.y * 0.52f},
                 Pack({1, 0.96f, 0.88f, 0.85f * tint.w}), card.symbol.c_str());
}

// `t` is the progress through the state and is clamped, so a finished opening rests at scale 1 and
// a finished closing at 0.7 and fully transparent. Opening starts at 0.55 and is opaque from t =
// 0.4, well before the bounce ends. Any other state name gives the default effect.
UiPainter::PopEffect UiPainter::PopupEffect(const std::string& state, float t) {
    float x = std::clamp(t, 0.0f, 1.0f);
    if (state == "Open" || state == "PopupOpen" || state == "Opening")
        return {0.55f + 0.45f * EaseOutBack(x), std::clamp(x * 2.5f, 0.0f, 1.0f)};
    if (state == "Closing" || state == "Close" || state == "PopupClose")
        return {1.0f - 0.3f * x * x, 1.0f - x};
    return {};
}

// Applies the scalings innermost first, each about a centre taken from the unscaled layout. A
// point at x = 110 in a button centred on 100 with scale 0.93 moves to 109.3; a popup around it
// centred on 0 with scale 0.9 then takes it to 98.37. In the reverse order the button's centre
// would no longer fit.
ImVec2 UiPainter::Effect::Apply(ImVec2 p) const {
    for (int i = 0; i < count; ++i) {
        const Scaling& s = scalings[static_cast<std::size_t>(i)];
        p = {s.center.x + (p.x - s.center.x) * s.scale, s.center.y + (p.y - s.center.y) * s.scale};
    }
    return p;
}

// Flips y as well as scaling: the input counts pixels up from the bottom, the result points down
// from the top. At height 1080 and 2 pixels per point, (200, 1000) becomes (100, 40).
ImVec2 UiPainter::ToPoints(Vec3 px) const {
    return {px.x / ppp_, (static_cast<float>(height_) - px.y) / ppp_};
}

// Kept for one Paint, keyed by handle index, because the graphics of a popup share ancestors and
// would otherwise repeat the same layout query.
ImVec2 UiPainter::CenterOf(const engine::GameObject& element) {
    auto [it, added] = centers_.try_emplace(element.handle().index);
    if (added) {
        engine::UiPlacement p = engine::UiLayout::Place(element);
        Vec3 c = (p.corners[0] + p.corners[2]) * 0.5f;
        it->second = p.worldSpace ? ImVec2{0, 0} : ToPoints(c);
    }
    return it->second;
}

// Walks from the graphic up to its nearest canvas and gathers the effect of each ancestor, which
// is how a pressed button carries its label and icon along.
UiPainter::Effect UiPainter::EffectFor(const engine::Graphic& graphic) {
    Effect e;
    engine::Button* pressed = pressed_.get();
    engine::Button* hovered = hovered_.get();
    auto push = [&](const engine::GameObject& o, float scale) {
        // A scale of practically 1 takes no slot, so resting animators do not use up the fixed
        // array. Once it is full further scalings are dropped, while shade and alpha still add up.
        if (e.count < static_cast<int>(e.scalings.size()) && std::fabs(scale - 1) > 1e-4f)
            e.scalings[static_cast<std::size_t>(e.count++)] = {CenterOf(o), scale};
    };
    for (const engine::Transform* t = &graphic.transform(); t != nullptr; t = t->parent()) {
        const engine::GameObject& o = t->gameObject();
        if (pressed != nullptr && &o == &pressed->gameObject()) {
            push(o, 0.93f);
            e.shade *= 0.82f;
        } else if (hovered != nullptr && &o == &hovered->gameObject() && pressed == nullptr) {
            // Hovering counts only while no button at all is pressed.
            push(o, 1.04f);
            e.shade *= 1.06f;
        }
        if (const auto* animator = o.GetComponent<engine::Animator>();
            animator != nullptr && animator->isActiveAndEnabled()) {
            engine::AnimatorStateInfo info = animator->GetCurrentStateInfo(0);
            PopEffect pop = PopupEffect(info.name, info.normalizedTime);
            push(o, pop.scale);
            e.alpha *= pop.alpha;
        }
        const engine::Transform* parent = t->parent();
        // True for a direct child of a root canvas. Such top-level elements are the ones watched
        // for appearing.
        if (parent != nullptr && parent->parent() == nullptr &&
            parent->gameObject().GetComponent<engine::Canvas>() != nullptr) {
            Shown& shown = shown_[o.handle().index];
            // Detects a gap in the painted frames. Last seen in frame 10, an element painted in 11
            // carries on, while one painted in 12 was away for a frame and appears anew. Later
            // graphics under the same element find lastFrame already current, so an appearance is
            // counted once.
            if (shown.lastFrame + 1 < paintFrame_) {
                const engine::Canvas& canvas = *parent->gameObject().GetComponent<engine::Canvas>();
                Vec2 size = engine::UiLayout::Place(o).size, whole = canvas.size();
                shown.since = now_;
                bool animated = o.GetComponent<engine::Animator>() != nullptr;
                // Only elements without an Animator that cover at least a fifth of the canvas pop
                // in: on a 1000 x 2000 canvas that means 400,000 square units. Smaller ones simply
                // show up.
                shown.pops = !animated && size.x * size.y >= 0.2f * whole.x * whole.y;
                // The offers and their follow-ups open with an animation of their own.
                if (animated) ++popupsOpened_;
            }
            shown.lastFrame = paintFrame_;
            double age = now_ - shown.since;
            if (shown.pops && age < kAppearSeconds) {
                PopEffect pop = PopupEffect("Open", static_cast<float>(age / kAppearSeconds));
                // Softens the popup curve: its start at 0.55 becomes about 0.93, and its end stays
                // at 1.
                push(o, 0.85f + 0.15f * pop.scale);
                e.alpha *= pop.alpha;
            }
        }
        if (o.GetComponent<engine::Canvas>() != nullptr) break;
    }
    return e;
}

// Returns false when the item cannot be shown, and Paint then skips it. `textScale` turns the
// item's reference units into points.
bool UiPainter::ToQuad(const engine::UiDrawItem& item, const engine::Camera* camera, Quad& out,
                       float& textScale) const {
    const engine::UiPlacement& p = item.placement;
    if (!p.worldSpace) {
        out = {ToPoints(p.corners[0]), ToPoints(p.corners[1]), ToPoints(p.corners[2]),
               ToPoints(p.corners[3])};
        textScale = p.scale / ppp_;
        return true;
    }
    if (camera == nullptr) return false;
    std::array<ImVec2, 4> c;
    for (std::size_t i = 0; i < 4; ++i) {
        Vec3 s = camera->WorldToScreenPoint(p.corners[i]);
        // One corner at or before the near plane drops the whole item, since such a point has no
        // usable projection and nothing here clips the quad.
        if (s.z <= camera->nearClipPlane) return false;
        c[i] = ToPoints(s);
    }
    out = {c[0], c[1], c[2], c[3]};
    Vec3 center = (p.corners[0] + p.corners[2]) * 0.5f;
    float depth = camera->WorldToScreenPoint(center).z;
    // Pixels covered by one world unit at the depth of the board's centre. At 1080 pixels, a 60
    // degree view and depth 10 that is about 93.5; an orthographic size of 5 gives 108 at any
    // depth. The lower limit on depth avoids a division by zero.
    float pixelsPerUnit = camera->orthographic
                              ? static_cast<float>(camera->pixelHeight()) / (2 * camera->orthographicSize)
                              : static_cast<float>(camera->pixelHeight()) /
                                    (2 * std::tan(camera->verticalFieldOfView() * engine::kDeg2Rad * 0.5f) *
                                     std::max(depth, 1e-3f));
    textScale = p.scale * pixelsPerUnit / ppp_;
    return true;
}

void UiPainter::Paint(ImDrawList& list, const engine::Camera* camera, int width, int height, float ppp,
                      TextureCache& textures, const std::vector<PlaceholderLabel>& placeholders) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    ppp_ = ppp > 0 ? ppp : 1;
    // The centres belong to the previous frame's layout and must not outlive it.
    centers_.clear();
    ++paintFrame_;
    now_ = engine::Time::unscaledTime();
    // Now and then forgets elements that have not been painted lately, so the map does not keep
    // growing. Nothing is lost, as an entry with such a gap would start a new appearance anyway.
    if (paintFrame_ % 300 == 0)
        std::erase_if(shown_, [this](const auto& s) { return s.second.lastFrame + 2 < paintFrame_; });
    items_ = engine::UiLayout::DrawList();

    // World boards paint far to near; each keeps its own parent-before-child order.
    auto firstScreen =
        std::find_if(items_.begin(), items_.end(), [](const auto& i) { return !i.placement.worldSpace; });
    // Only the items before the first screen item are sorted, so this relies on the layout listing
    // world items first. Without a camera there is no depth to sort by, and ToQuad rejects those
    // items.
    if (camera != nullptr) {
        auto boardDepth = [camera](const engine::UiDrawItem& i) {
            const engine::GameObject& board =
                i.placement.canvas != nullptr ? i.placement.canvas->gameObject() : i.graphic->gameObject();
            return camera->WorldToScreenPoint(board.transform().position()).z;
        };
        // Items of one canvas share the depth of its object and compare equal, so the stable sort
        // keeps their order. Sorting by each item's own depth could put a parent over its child.
        std::stable_sort(items_.begin(), firstScreen,
                         [&](const auto& a, const auto& b) { return boardDepth(a) > boardDepth(b); });
    }

    // Emoji sprites without a picture show a symbol for their mood on the placeholder card;
    // other placeholders stay plain cards (a name like "frame" means nothing to a player).
    if (camera != nullptr && fonts_.game != nullptr)
        for (const PlaceholderLabel& label : placeholders) {
            std::optional<Glyph> glyph = EmojiGlyph(label.name);
            if (!glyph) continue;
            Vec3 s = camera->WorldToScreenPoint(label.position);
            // Projects a point half a card above the centre and doubles the distance: 30 pixels at
            // 2 pixels per point make a card 30 points high.
            Vec3 top = camera->WorldToScreenPoint(label.position +
                                                  camera->transform().up() * (label.worldHeight * 0.5f));
            float cardHeight = (top.y - s.y) * 2 / ppp_;
            if (s.z <= camera->nearClipPlane || cardHeight < 10) continue;
            // Measured at size 1 to find the largest size that fits. For text 1.5 times as wide as
            // its size on a 40 point card, the width limit of 21.3 wins over the height limit of
            // 28.8.
            float width = fonts_.game->CalcTextSizeA(1.0f, FLT_MAX, 0, glyph->text.c_str()).x;
            float size = std::min(cardHeight * 0.72f, width > 0 ? cardHeight * 0.8f / width : cardHeight);
            ImVec2 extent = fonts_.game->CalcTextSizeA(size, FLT_MAX, 0, glyph->text.c_str());
            ImVec2 at = ToPoints(s);
            ImVec4 c = glyph->color;
            c.w *= label.color.a;
            // Added before the items are drawn, so the interface covers these symbols.
            list.AddText(fonts_.game, size, {at.x - extent.x * 0.5f, at.y - extent.y * 0.52f}, Pack(c),
                         glyph->text.c_str());
        }

    const float screenW = static_cast<float>(width_) / ppp_, screenH = static_cast<float>(height_) / ppp_;
    for (const engine::UiDrawItem& item : items_) {
        Quad q;
        float textScale = 1;
        if (!ToQuad(item, camera, q, textScale)) continue;
        const engine::Graphic& g = *item.graphic;
        Effect e = EffectFor(g);
        float minX = std::min({q.bl.x, q.tl.x, q.tr.x, q.br.x}),
              maxX = std::max({q.bl.x, q.tl.x, q.tr.x, q.br.x});
        float minY = std::min({q.bl.y, q.tl.y, q.tr.y, q.br.y}),
              maxY = std::max({q.bl.y, q.tl.y, q.tr.y, q.br.y});
        // A screen item spanning at least 90% of both sides counts as a backdrop. It is not scaled
        // and gets no rounded corners, as either would uncover the edges of the screen; fading and
        // shading still apply to it.
        bool backdrop =
            !item.placement.worldSpace && maxX - minX >= screenW * 0.9f && maxY - minY >= screenH * 0.9f;
        if (!backdrop && e.count > 0) {
            q = {e.Apply(q.bl), e.Apply(q.tl), e.Apply(q.tr), e.Apply(q.br)};
            float k = 1;
            // Text is drawn from a font size and not stretched with the quad, so it takes the
            // product of the scales: 0.93 in a popup at 0.9 gives 0.837.
            for (int i = 0; i < e.count; ++i) k *= e.scalings[static_cast<std::size_t>(i)].scale;
            textScale *= k;
        }
        Color c = g.color();
        ImVec4 color = Shaded({c.r, c.g, c.b, c.a * e.alpha}, e.shade);
        // Also skips a text whose own colour is transparent, whatever the colours of its runs.
        if (color.w <= 0.003f) continue;
        switch (item.kind) {
            case engine::UiDrawItem::Kind::Panel:
                DrawPanel(list, q, color, backdrop);
                break;
            case engine::UiDrawItem::Kind::Image:
                DrawImage(list, q, static_cast<const engine::Image&>(g), color, textures);
                break;
            case engine::UiDrawItem::Kind::Text:
                // Alpha and shade go in separately because each run of a text brings its own
                // colour.
                DrawText(list, q, static_cast<const engine::Text&>(g), textScale, c.a * e.alpha, e.shade);
                break;
        }
    }
}

void UiPainter::DrawPanel(ImDrawList& list, const Quad& q, ImVec4 color, bool backdrop) const {
    // ImGui's rounded rectangles cannot be slanted, so a tilted board falls back to a flat quad
    // without shadow, gloss or rim.
    if (backdrop || !AxisAligned(q)) {
        list.AddQuadFilled(q.bl, q.tl, q.tr, q.br, Pack(color));
        return;
    }
    ImVec2 min{std::min(q.tl.x, q.tr.x), std::min(q.tl.y, q.bl.y)};
    ImVec2 max{std::max(q.tl.x, q.tr.x), std::max(q.tl.y, q.bl.y)};
    float w = max.x - min.x, h = max.y - min.y;
    if (w < 0.5f || h < 0.5f) return;
    // 22% of the shorter side, held between 2 and 26 points: a button 40 points high gets 8.8, a
    // window 300 points high gets 26.
    float rounding = std::clamp(std::min(w, h) * 0.22f, 2.0f, 26.0f);
    // The shadow lies beneath the panel and would show through a mostly transparent one, so it is
    // left out there.
    if (color.w > 0.5f) {
        float drop = std::clamp(h * 0.06f, 2.0f, 10.0f);
        list.AddRectFilled({min.x, min.y + drop}, {max.x, max.y + drop},
                           Pack({0.08f, 0.02f, 0.03f, 0.32f * color.w}), rounding);
    }
    list.AddRectFilled(min, max, Pack(color), rounding);
    if (color.w > 0.3f) {
        // Buttons and badges get a glossy top half; a big window only a light top rim.
        if (h <= 140)
            list.AddRectFilled(min, {max.x, min.y + h * 0.46f}, Pack({1, 0.97f, 0.9f, 0.10f * color.w}),
                               rounding, ImDrawFlags_RoundCornersTop);
        else
            list.AddRect({min.x + 1, min.y + 1}, {max.x - 1, max.y - 1},
                         Pack({1, 0.95f, 0.85f, 0.12f * color.w}), rounding, 0, 2.0f);
        float edge = std::clamp(std::min(w, h) * 0.035f, 1.0f, 3.0f);
        list.AddRect(min, max, Pack(WithAlpha(Shaded(color, 0.6f), 0.7f * color.w)), rounding, 0, edge);
    }
}

void UiPainter::DrawImage(ImDrawList& list, const Quad& q, const engine::Image& image, ImVec4 color,
                          TextureCache& textures) const {
    const Texture& picture = textures.Sprite(image.sprite());
    // ImGui names textures by pointer-sized ids; the GL name is the id.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    auto texture = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(picture.id));
    ImU32 tint = Pack(color);
    bool filled = image.type == engine::ImageType::Filled;
    float f = filled ? image.fillAmount() : 1.0f;

    if (filled && image.fillMethod == engine::FillMethod::Radial360) {
        // A picture with nothing filled draws nothing, whereas the clock face below still shows
        // its dim disc and rim.
        if (f <= 0.001f && picture) return;
        // The origins 0 to 3 stand for bottom, right, top and left, as angles run in the quad's
        // coordinates with v up. For the same reason angles grow anticlockwise and a clockwise
        // fill counts down.
        float start = std::array<float, 4>{-90, 0, 90,
                                           180}[static_cast<std::size_t>(std::clamp(image.fillOrigin, 0, 3))];
        float dir = image.fillClockwise ? -1.0f : 1.0f;
        auto arc = [&](float fraction, bool square) {
            std::vector<ImVec2> pts;
            // One step per 3.75 degrees, so a quarter takes 24, with a minimum of 2 for thin
            // slices.
            int steps = std::max(2, static_cast<int>(std::ceil(96 * fraction)));
            for (int i = 0; i <= steps; ++i) {
                float a =
                    (start + dir * 360.0f * fraction * static_cast<float>(i) / static_cast<float>(steps)) *
                    engine::kDeg2Rad;
                float x = std::cos(a), y = std::sin(a);
                // Pushes the circle point out to the border of the square: at 45 degrees x = y =
                // 0.707, k is 1.414 and the point lands on the corner. A full fill therefore shows
                // the whole picture and not just a disc.
                float k = square ? 1.0f / std::max(std::fabs(x), std::fabs(y)) : 1.0f;
                pts.push_back({0.5f + 0.5f * x * k, 0.5f + 0.5f * y * k});
            }
            return pts;
        };
        if (picture) {
            Fan(list, q, 0.5f, 0.5f, arc(f, true), tint, texture, true);
        } else {
            // A clock face: a dim disc, the swept part in the colour, a light rim.
            Fan(list, q, 0.5f, 0.5f, arc(1, false), Pack(WithAlpha(Shaded(color, 0.35f), 0.45f * color.w)),
                {}, false);
            if (f > 0.001f) Fan(list, q, 0.5f, 0.5f, arc(f, false), tint, {}, false);
            ImVec2 c = At(q, 0.5f, 0.5f);
            float r = std::min(std::hypot(q.tr.x - q.tl.x, q.tr.y - q.tl.y),
                               std::hypot(q.tl.x - q.bl.x, q.tl.y - q.bl.y)) *
                      0.5f;
            list.AddCircle(c, r, Pack({1, 0.93f, 0.75f, 0.55f * color.w}), 48, std::max(1.0f, r * 0.06f));
        }
        return;
    }

    // Bars: the filled part of the quad, cut along the fill axis.
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    // Origin 1 fills from the far end, right or top: with f = 0.3 the bar covers u from 0.7 to 1,
    // otherwise from 0 to 0.3.
    if (filled && image.fillMethod == engine::FillMethod::Horizontal) {
        if (image.fillOrigin == 1)
            u0 = 1 - f;
        else
            u1 = f;
    } else if (filled && image.fillMethod == engine::FillMethod::Vertical) {
        if (image.fillOrigin == 1)
            v0 = 1 - f;
        else
            v1 = f;
    }
    Quad part{At(q, u0, v0), At(q, u0, v1), At(q, u1, v1), At(q, u1, v0)};
    if (picture) {
        if (f <= 0.001f) return;
        // The texture coordinates are cut at the same place as the quad, so a growing bar reveals
        // its picture instead of stretching it. v is flipped because the top image row is uploaded
        // first.
        list.AddImageQuad(texture, part.bl, part.tl, part.tr, part.br, {u0, 1 - v0}, {u0, 1 - v1},
                          {u1, 1 - v1}, {u1, 1 - v0}, tint);
        return;
    }
    // Only a plain image with a sprite name becomes a placeholder card. A filled one without a
    // picture is drawn as a dim track with the filled part on top.
    if (!filled && !image.sprite().empty()) {
        DrawPlaceholderCard(list, q, image.sprite(), color);
        return;
    }
    if (filled) DrawPanel(list, q, WithAlpha(Shaded(color, 0.3f), 0.5f * color.w), false);
    if (f > 0.001f) DrawPanel(list, part, color, false);
}

// Works in two passes: runs are first cut into lines of measured segments, then the block is
// placed by its total height. Text stays upright inside the quad's bounding box, even on a slanted
// board, and is neither wrapped nor clipped here.
void UiPainter::DrawText(ImDrawList& list, const Quad& q, const engine::Text& text, float pointsPerReference,
                         float alpha, float shade) const {
    ImFont* font = fonts_.game != nullptr ? fonts_.game : ImGui::GetFont();
    if (font == nullptr || pointsPerReference <= 0) return;
    struct Segment {
        std::string text;
        float size;
        ImVec4 color;
        float width;
    };
    struct Line {
        std::vector<Segment> segments;
        float width = 0, height = 0, ascent = 0;
    };
    // Starts with one line so that lines.back() is valid from the first run on. Runs continue on
    // the current line until a newline opens another.
    std::vector<Line> lines(1);
    float baseSize = text.fontSize() * pointsPerReference;
    for (const engine::TextRun& run : text.runs()) {
        float size = run.size * pointsPerReference;
        ImVec4 c{run.color.r * shade, run.color.g * shade, run.color.b * shade, run.color.a * alpha};
        std::size_t start = 0;
        // The comparison includes the end: after "a\n" start equals the size, substr gives an
        // empty piece and the loop ends with the new line open for the next run.
        while (start <= run.text.size()) {
            std::size_t nl = run.text.find('\n', start);
            std::string piece =
                run.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!piece.empty()) {
                float w = font->CalcTextSizeA(size, FLT_MAX, 0, piece.c_str()).x;
                lines.back().segments.push_back({piece, size, c, w});
                lines.back().width += w;
                lines.back().height = std::max(lines.back().height, size);
            }
            if (nl == std::string::npos) break;
            lines.emplace_back();
            start = nl + 1;
        }
    }
    float total = 0;
    for (Line& l : lines) {
        // A line without segments takes the base font size, so blank lines keep their height.
        if (l.height <= 0) l.height = baseSize;
        l.ascent = l.height * font->Ascent / font->FontSize;
        total += l.height * 1.08f;
    }
    if (total < 0.5f || total > 4000) return;

    ImVec2 min{std::min({q.bl.x, q.tl.x, q.tr.x, q.br.x}), std::min({q.bl.y, q.tl.y, q.tr.y, q.br.y})};
    ImVec2 max{std::max({q.bl.x, q.tl.x, q.tr.x, q.br.x}), std::max({q.bl.y, q.tl.y, q.tr.y, q.br.y})};
    // Alignments are numbered in rows of three: 5 gives column 2 and row 1, the right edge at
    // middle height.
    int a = static_cast<int>(text.alignment());
    int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    float y = row == 0 ? min.y : row == 1 ? (min.y + max.y - total) * 0.5f : max.y - total;
    for (const Line& l : lines) {
        float x = column == 0 ? min.x : column == 1 ? (min.x + max.x - l.width) * 0.5f : max.x - l.width;
        float baseline = y + l.ascent;
        for (const Segment& s : l.segments) {
            // Puts segments of different sizes on one baseline. With an ascent of 0.8, a line of
            // size 30 has its baseline 24 below its top, and a segment of size 15 starts 12 below
            // it.
            float top = baseline - s.size * font->Ascent / font->FontSize;
            ImVec2 at{x, top};
            // Light text gets a dark outline and drop, as on a game's HUD; dark text only a soft lift.
            bool light = Luminance(s.color) > 0.42f;
            if (light) {
                float o = std::max(1.0f, s.size * 0.055f);
                ImU32 outline = Pack({0.16f, 0.05f, 0.07f, 0.9f * s.color.w});
                list.AddText(font, s.size, Add(at, {0, o * 1.6f}),
                             Pack({0.1f, 0.02f, 0.04f, 0.55f * s.color.w}), s.text.c_str());
                // Eight copies shifted in steps of 45 degrees make the outline, so a light segment
                // costs ten AddText calls with its drop and its face.
                for (int k = 0; k < 8; ++k) {
                    float ang = static_cast<float>(k) * engine::kPi / 4;
                    list.AddText(font, s.size, Add(at, {std::cos(ang) * o, std::sin(ang) * o}), outline,
                                 s.text.c_str());
                }
            } else {
                list.AddText(font, s.size, Add(at, {0, std::max(1.0f, s.size * 0.04f)}),
                             Pack({1, 0.95f, 0.85f, 0.35f * s.color.w}), s.text.c_str());
            }
            // Drawn last so that the face covers its outline and shadow.
            list.AddText(font, s.size, at, Pack(s.color), s.text.c_str());
            x += s.width;
        }
        // The same factor as in the total above; if the two differ, middle and lower alignment
        // drift.
        y += l.height * 1.08f;
    }
}

}  // namespace desktop
