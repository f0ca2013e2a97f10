/*
 * Works out where interface elements land and in what order they are painted. Place climbs from an
 * element to its root canvas, then builds one Frame per object back down, each child's rectangle
 * coming from its parent's, and carries the four corners out to pixels or world positions. Collect
 * turns a canvas subtree into draw items through Place; DrawList and ScreenDrawList string those
 * subtrees together. ButtonAt reads the screen list backwards and tests it with Contains, so hit
 * testing follows the painting order. Placements are recomputed on each call; the canvas list in
 * ScreenDrawList is what stays between calls.
 */
#include "engine/ui/UiLayout.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// The climb does not stop at the first canvas: each one found higher up overwrites the last, which
// leaves the outermost. The element itself is included, so a canvas with none above it is its own
// root.
const Canvas* RootCanvas(const GameObject& element) {
    const Canvas* root = nullptr;
    for (const Transform* t = &element.transform(); t != nullptr; t = t->parent())
        if (const Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
    return root;
}

// One step down the layout: where a child's frame sits in its parent's frame.
struct Frame {
    Vec3 origin;  // the pivot, in the parent's frame
    Quat rotation;
    Vec3 scale;
    UiRect rect;  // in the element's own frame
};

// With a RectTransform the local position is an offset from the anchor point. Without one it is an
// offset from the parent's centre, and the parent's size is passed on around the pivot: a 200 by
// 100 parent gives a rectangle from (-100, -50) to (100, 50), so children of a plain container can
// still anchor to a useful area.
Frame ChildFrame(const GameObject& o, const UiRect& parentRect) {
    const Transform& t = o.transform();
    Frame f;
    f.rotation = t.localRotation();
    f.scale = t.localScale();
    Vec3 lp = t.localPosition();
    if (const RectTransform* rt = o.GetComponent<RectTransform>()) {
        Vec2 a = rt->AnchorPointIn(parentRect);
        f.origin = {a.x + lp.x, a.y + lp.y, lp.z};
        f.rect = rt->RectIn(parentRect);
    } else {
        Vec2 c = parentRect.center();
        f.origin = {c.x + lp.x, c.y + lp.y, lp.z};
        Vec2 half = parentRect.size() * 0.5f;
        f.rect = {half * -1.0f, half};
    }
    return f;
}

// Panel is also the answer for a graphic that is neither Text nor Image.
UiDrawItem::Kind KindOf(const Graphic& g) {
    if (g.Type().IsA(Text::StaticType())) return UiDrawItem::Kind::Text;
    if (g.Type().IsA(Image::StaticType())) return UiDrawItem::Kind::Image;
    return UiDrawItem::Kind::Panel;
}

// Appends an object's graphics before descending, which puts parents behind their children. An
// inactive object cuts off its whole subtree, while a disabled graphic drops just itself.
void Collect(const GameObject& o, std::vector<UiDrawItem>& out) {
    if (!o.activeInHierarchy()) return;
    bool placed = false;
    UiPlacement placement;
    for (Graphic* g : o.GetComponents<Graphic>()) {
        if (!g->enabled()) continue;
        // Placement is computed at the first enabled graphic and shared by the others on the
        // object; an object with nothing to draw costs no layout.
        if (!placed) {
            placement = UiLayout::Place(o);
            placed = true;
        }
        out.push_back({KindOf(*g), g, placement});
    }
    for (const Transform* child : o.transform().children()) Collect(child->gameObject(), out);
}

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

}  // namespace

UiPlacement UiLayout::Place(const GameObject& element) {
    UiPlacement out;
    const Canvas* canvas = RootCanvas(element);
    out.canvas = canvas;
    out.worldSpace = canvas == nullptr || canvas->isWorldSpace();
    out.sortingOrder = canvas != nullptr ? canvas->sortingOrder : 0;

    // The root is the element or one of its ancestors, so the climb below meets it before running
    // out of parents. For a world label it is the element itself and the chain stays empty.
    const GameObject& root = canvas != nullptr ? canvas->gameObject() : element;
    std::vector<const GameObject*> chain;  // below the root, down to the element
    for (const GameObject* o = &element; o != &root; o = &o->transform().parent()->gameObject())
        chain.push_back(o);
    std::reverse(chain.begin(), chain.end());

    // The root's rectangle in its own layout frame.
    UiRect rect;
    if (canvas != nullptr && !canvas->isWorldSpace()) {
        rect = {{0, 0}, canvas->size()};
    } else if (canvas != nullptr) {
        Vec2 half = canvas->size() * 0.5f;
        rect = {half * -1.0f, half};
    } else if (const RectTransform* rt = element.GetComponent<RectTransform>()) {
        // Puts the pivot at the origin: pivot (0.5, 0) with size 100 by 40 gives a rectangle from
        // (-50, 0) to (50, 40).
        Vec2 min{-rt->pivot.x * rt->sizeDelta.x, -rt->pivot.y * rt->sizeDelta.y};
        rect = {min, min + rt->sizeDelta};
    }

    std::vector<Frame> frames;
    frames.reserve(chain.size());
    for (const GameObject* o : chain) {
        frames.push_back(ChildFrame(*o, rect));
        rect = frames.back().rect;
    }

    auto toOutput = [&](Vec3 p) {
        // Frames are stored from the root down, so the walk runs backwards, from the element's own
        // frame outwards. In each, scale comes first, then rotation, then the pivot's offset;
        // another order would move the pivot or skew the result.
        for (auto f = frames.rbegin(); f != frames.rend(); ++f)
            p = f->origin + f->rotation * Scale(f->scale, p);
        if (!out.worldSpace) {
            // The canvas is not null here, because an element without one counts as world space.
            float s = canvas->scaleFactor();
            return Vec3{p.x * s, p.y * s, 0};
        }
        return root.transform().TransformPoint(p * kWorldUnitsPerReferenceUnit);
    };
    out.size = rect.size();
    out.corners = {toOutput({rect.min.x, rect.min.y, 0}), toOutput({rect.min.x, rect.max.y, 0}),
                   toOutput({rect.max.x, rect.max.y, 0}), toOutput({rect.max.x, rect.min.y, 0})};
    // Subtracting the two points cancels the position and leaves the length of one y unit: a scale
    // factor of 2 and a local scale of 1.5 give 3.
    out.scale = (toOutput({0, 1, 0}) - toOutput({0, 0, 0})).Length();
    return out;
}

std::vector<UiDrawItem> UiLayout::DrawList() {
    std::vector<UiDrawItem> world;
    for (const auto& o : Engine::Get().Objects()) {
        if (!o->activeInHierarchy()) continue;
        const Canvas* own = o->GetComponent<Canvas>();
        const Transform* parent = o->transform().parent();
        // The search starts at the parent, so it tells whether this object is itself a root.
        // Objects below a canvas are skipped in this loop, since Collect reaches them from their
        // root.
        const Canvas* above = parent != nullptr ? RootCanvas(parent->gameObject()) : nullptr;
        if (own != nullptr && above == nullptr) {
            if (own->isWorldSpace()) Collect(*o, world);
        } else if (own == nullptr && above == nullptr) {
            // A world label: graphics on an object with no canvas above; each is its own board.
            for (Graphic* g : o->GetComponents<Graphic>())
                if (g->enabled()) world.push_back({KindOf(*g), g, Place(*o)});
        }
    }
    std::vector<UiDrawItem> screen = ScreenDrawList();
    world.insert(world.end(), screen.begin(), screen.end());
    return world;
}

std::vector<UiDrawItem> UiLayout::ScreenDrawList() {
    static ObjectsOfType<Canvas> canvases;
    std::vector<const Canvas*> roots;
    for (const Canvas* c : canvases.Get()) {
        const GameObject& o = c->gameObject();
        // An object's first canvas speaks for it; one under another canvas is a plain container.
        if (c->isWorldSpace() || o.GetComponent<Canvas>() != c) continue;
        const Transform* parent = o.transform().parent();
        if (parent == nullptr || RootCanvas(parent->gameObject()) == nullptr) roots.push_back(c);
    }
    // Stable, so canvases with equal sorting orders keep their list order instead of swapping
    // between calls.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<UiDrawItem> screen;
    for (const Canvas* c : roots) Collect(c->gameObject(), screen);
    return screen;
}

bool UiLayout::Contains(const UiPlacement& p, Vec2 point) {
    // Inside a convex quad: the point is on the same side of all four edges, whichever way
    // round the corners go (a mirrored element winds the other way).
    bool anyPositive = false, anyNegative = false;
    for (std::size_t i = 0; i < 4; ++i) {
        Vec3 a = p.corners[i], b = p.corners[(i + 1) % 4];
        // For a square from (0, 0) to (10, 10), the point (5, 5) gives -50 on all four edges and
        // is inside; (15, 5) gives -150 on the first and 50 on the third and is outside. A point
        // on an edge gives 0, which counts for neither side, so the border belongs to the quad.
        float c = Cross({b.x - a.x, b.y - a.y}, {point.x - a.x, point.y - a.y});
        anyPositive |= c > 0;
        anyNegative |= c < 0;
    }
    return !(anyPositive && anyNegative);
}

Button* UiLayout::ButtonAt(Vec2 screenPoint) {
    std::vector<UiDrawItem> items = ScreenDrawList();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->placement.worldSpace || !it->graphic->raycastTarget) continue;
        // With both sides zero the corners coincide, every cross product is 0 and Contains would
        // accept any point.
        if (it->placement.size.x <= 0 || it->placement.size.y <= 0) continue;
        if (!Contains(it->placement, screenPoint)) continue;
        for (const Transform* t = &it->graphic->transform(); t != nullptr; t = t->parent()) {
            // The nearest button settles the tap even when it cannot be pressed; the climb does
            // not go on to another one above it.
            if (Button* b = t->gameObject().GetComponent<Button>())
                return b->interactable && b->isActiveAndEnabled() ? b : nullptr;
            // Checked after the button lookup, so a Button on the root canvas object itself can
            // still be reached.
            if (&t->gameObject() == &it->placement.canvas->gameObject()) break;
        }
        return nullptr;
    }
    return nullptr;
}

}  // namespace engine
