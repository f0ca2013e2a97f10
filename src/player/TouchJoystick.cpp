#include "player/TouchJoystick.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"
#include "player/TouchTracker.h"

namespace game {

using DovrikTouchManager::TouchInput;
using DovrikTouchManager::TouchManager;
using engine::Vec2;

namespace {

constexpr float kSeeThrough = 0.02f;  // alpha below which a panel only groups its children

}  // namespace

void TouchJoystick::Describe(engine::ComponentType& t) {
    t.SetExecutionOrder(kExecutionOrder);
}

void TouchJoystick::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "radius", radius);
    engine::Field(v, "deadZone", deadZone);
    engine::Field(v, "restPoint", restPoint);
    engine::State(v, "held", held_);
    engine::State(v, "basePosition", base_);
    engine::State(v, "knobPosition", knob_);
    engine::State(v, "direction", direction_);
    engine::State(v, "magnitude", magnitude_);
}

void TouchJoystick::Awake() {
    RegisterInstance(*this);
}

void TouchJoystick::OnEnable() {
    Listen();
}

void TouchJoystick::Update() {
    // The tracker may come to life after this (a scene wakes its objects in order), be
    // replaced, or be switched off with a finger down: a stick nobody feeds lets go.
    Listen();
    const TouchManager* tracker = tracker_.get();
    if (held_ && (tracker == nullptr || !tracker->isActive)) Let();
}

void TouchJoystick::OnDisable() {
    Let();
    began_ = {};
    moved_ = {};
    ended_ = {};
    tracker_.Reset();
}

void TouchJoystick::Listen() {
    TouchManager* tracker = TouchManager::Instance.get();
    if (tracker == nullptr || tracker == tracker_.get()) return;
    tracker_ = tracker;
    began_ = tracker->onTouchBegan.Subscribe([this](TouchInput t) { Began(t); });
    moved_ = tracker->onTouchMoved.Subscribe([this](TouchInput t) { Moved(t); });
    ended_ = tracker->onTouchEnded.Subscribe([this](TouchInput) {
        Let();
        onInterface_ = false;
    });
}

float TouchJoystick::RadiusPixels() const {
    float shorter = static_cast<float>(std::min(engine::Screen::width(), engine::Screen::height()));
    return std::max(radius * shorter, 1.0f);
}

Vec2 TouchJoystick::RestPoint() const {
    return {restPoint.x * static_cast<float>(engine::Screen::width()),
            restPoint.y * static_cast<float>(engine::Screen::height())};
}

bool TouchJoystick::OnInterface(Vec2 p) {
    // Anything visible under the point, or a button however faint (a bare "No thanks" caption):
    // one pass over the screen's part of the draw list, which is worked out afresh on each call.
    const std::vector<engine::UiDrawItem> items = engine::UiLayout::ScreenDrawList();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const engine::UiPlacement& placement = it->placement;
        if (placement.worldSpace || !it->graphic->raycastTarget) continue;
        if (placement.size.x <= 0 || placement.size.y <= 0 || !engine::UiLayout::Contains(placement, p))
            continue;
        if (it->graphic->color().a >= kSeeThrough) return true;
        for (const engine::Transform* t = &it->graphic->transform(); t != nullptr; t = t->parent()) {
            if (t->gameObject().GetComponent<engine::Button>() != nullptr) return true;
            if (&t->gameObject() == &placement.canvas->gameObject()) break;
        }
    }
    return false;
}

void TouchJoystick::Began(const TouchInput& touch) {
    Let();
    onInterface_ = OnInterface(touch.FirstScreenPosition);
    if (!onInterface_) Grab(touch.FirstScreenPosition);
}

void TouchJoystick::Moved(const TouchInput& touch) {
    if (onInterface_) return;
    // A finger that became the first touch without a start of its own (the one before it
    // lifted) takes the stick from where it is.
    if (!held_) {
        if (OnInterface(touch.ScreenPosition)) {
            onInterface_ = true;
            return;
        }
        Grab(touch.ScreenPosition);
    }
    Follow(touch.ScreenPosition);
}

void TouchJoystick::Grab(Vec2 at) {
    held_ = true;
    base_ = knob_ = at;
    direction_ = {};
    magnitude_ = 0;
}

void TouchJoystick::Follow(Vec2 at) {
    const float r = RadiusPixels();
    Vec2 d = at - base_;
    float length = d.Length();
    if (length > r) {
        base_ = at - d / length * r;
        d = at - base_;
        length = r;
    }
    knob_ = at;
    float m = std::min(length / r, 1.0f);
    if (m < deadZone || !(length > 0)) {
        direction_ = {};
        magnitude_ = 0;
        return;
    }
    direction_ = d / length;
    magnitude_ = m;
}

void TouchJoystick::Let() {
    held_ = false;
    direction_ = {};
    magnitude_ = 0;
}

}  // namespace game
