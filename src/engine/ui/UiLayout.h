#pragma once
// Placement of interface elements, worked out on request from the canvases, rect transforms
// and transforms of this moment, and the draw list the host paints from.
//
// Layout runs down from the root canvas (the outermost Canvas above an element; nested
// canvases are plain containers). Each element's rectangle comes from its RectTransform in
// its parent's rectangle (see RectTransform.h); its Transform's local rotation and scale then
// turn and scale it, and its children, about its pivot.
//
// An element with no Canvas above it is a world label: its own object is its board, placed by
// its Transform like a world-space canvas (one reference unit = 1 cm of local space), its
// rectangle sized by its RectTransform (anchors unused) or empty, around its pivot.
//
// World quads lie in their board's x-y plane and read correctly seen along the board's +z, as
// a camera sees a label whose orientation copies the camera's.
#include <array>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Button;
class Canvas;
class GameObject;
class Graphic;

struct UiPlacement {
    bool worldSpace = false;
    const Canvas* canvas = nullptr;  // the root canvas; nullptr for a world label
    // bottom-left, top-left, top-right, bottom-right: screen pixels from the bottom-left
    // corner (z = 0) on a screen-space canvas, world positions otherwise.
    std::array<Vec3, 4> corners;
    Vec2 size;        // the rectangle's own size [reference units]
    float scale = 1;  // output units per reference unit along the element's y axis
    int sortingOrder = 0;
};

struct UiDrawItem {
    enum class Kind : std::uint8_t { Panel, Image, Text };
    Kind kind;
    const Graphic* graphic;  // valid until objects are next created or destroyed
    UiPlacement placement;
};

class UiLayout {
public:
    static UiPlacement Place(const GameObject& element);

    // Every enabled graphic on an active object, in painting order: world labels and world
    // canvases first (the host depth-tests them with the scene), then screen canvases by
    // sorting order; within a canvas, parents before children, siblings in order.
    static std::vector<UiDrawItem> DrawList();
    // The screen canvases' part of DrawList, in the same order: all a touch can land on. It
    // finds the canvases from their kept list instead of going over every object in the scene
    // (the stick asks while a popup covers its rest point, every frame).
    static std::vector<UiDrawItem> ScreenDrawList();

    // The button a tap at this screen point [pixels from the bottom-left] reaches: the topmost
    // raycast target under it decides, handing the tap to the nearest Button at or above it.
    // nullptr when the tap lands on nothing, on a target without a button, or on a button that
    // is not interactable.
    static Button* ButtonAt(Vec2 screenPoint);

    static bool Contains(const UiPlacement& placement, Vec2 screenPoint);
};

}  // namespace engine
