#pragma once
// The root of a tree of interface elements (see UiLayout.h for how its elements are placed).
//
// A screen-space canvas covers the screen. Its layout space is in reference units: the screen
// is scaled so that the reference resolution fits it, matching its width (match 0), its height
// (match 1) or a blend of the two (as a canvas scaler does), and its rectangle then spans
// (0, 0) .. screen / scaleFactor. Its own transform is ignored.
//
// In Expand mode the whole reference rectangle always fits on the screen (the scale is the
// smaller of the two ratios) and the canvas grows along the screen's longer side; with
// followOrientation the reference turns with the screen, so a portrait design keeps its size
// on a landscape window (its short side matches the window's short side). Elements that are
// anchored to the canvas's edges and corners then stay on screen at any aspect, and anything
// centred that fits the reference rectangle fits the window.
//
// A world-space canvas is a flat board in the world: its rectangle is referenceResolution
// wide and high, centred on the object and lying in its x-y plane, one reference unit being
// 1 cm (kWorldUnitsPerReferenceUnit) of the object's local space.
#include <array>
#include <span>

#include "engine/core/Component.h"

namespace engine {

inline constexpr float kWorldUnitsPerReferenceUnit = 0.01f;

enum class CanvasRenderMode : std::uint8_t { ScreenSpace, WorldSpace };

inline std::span<const char* const> EnumNames(CanvasRenderMode*) {
    static constexpr std::array<const char*, 2> kNames{"ScreenSpace", "WorldSpace"};
    return kNames;
}

enum class CanvasMatchMode : std::uint8_t { MatchWidthOrHeight, Expand };

inline std::span<const char* const> EnumNames(CanvasMatchMode*) {
    static constexpr std::array<const char*, 2> kNames{"MatchWidthOrHeight", "Expand"};
    return kNames;
}

class Canvas final : public Component {
    MANSION_COMPONENT(Canvas, Component)

public:
    void Fields(FieldVisitor& v) override;

    bool isWorldSpace() const { return renderMode == CanvasRenderMode::WorldSpace; }
    // Screen pixels per reference unit (screen space); 1 for a world-space canvas.
    float scaleFactor() const;
    // The canvas rectangle's size [reference units].
    Vec2 size() const;
    // The reference resolution as this screen uses it (turned with the screen when
    // followOrientation is set).
    Vec2 effectiveReference() const;

    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
    Vec2 referenceResolution{1080, 1920};  // a portrait phone screen
    float matchWidthOrHeight = 0.5f;       // 0 .. 1, MatchWidthOrHeight mode
    CanvasMatchMode screenMatchMode = CanvasMatchMode::MatchWidthOrHeight;
    bool followOrientation = false;
    int sortingOrder = 0;  // higher draws later, over lower ones
};

}  // namespace engine
