#include "InputRouter.h"

#include <algorithm>
#include <cmath>

#include "InputRecorder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedJoystick.h"
#include "engine/platform/SimulatedTouchScreen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"

namespace desktop {
namespace {

constexpr int kMouseFinger = 0;
constexpr float kStickDeadZone = 0.2f;  // of the gamepad stick's travel
constexpr float kDragDeadZone = 0.06f;  // of the on-screen stick's radius

}  // namespace

InputRouter::InputRouter() = default;

InputRouter::~InputRouter() {
    if (pad_ != nullptr) SDL_GameControllerClose(pad_);
}

void InputRouter::SetSurface(int w, int h, float ppp) {
    width_ = std::max(w, 1);
    height_ = std::max(h, 1);
    ppp_ = ppp > 0 ? ppp : 1;
}

void InputRouter::SetCaptured(bool mouse, bool keyboard) {
    if (mouse && !mouseCaptured_ && mouseDown_) Release(pointer_);
    mouseCaptured_ = mouse;
    keyboardCaptured_ = keyboard;
}

float InputRouter::dragRadius() const {
    return 0.11f * static_cast<float>(std::min(width_, height_));
}

engine::Vec2 InputRouter::ToScreen(float x, float y) const {
    return {x * ppp_, static_cast<float>(height_) - y * ppp_};
}

bool InputRouter::OnInterface(engine::Vec2 p) {
    for (const engine::UiDrawItem& item : engine::UiLayout::DrawList()) {
        if (item.placement.worldSpace || !item.graphic->raycastTarget) continue;
        if (item.graphic->color().a < 0.02f) continue;  // a bare grouping panel is no surface
        if (item.placement.size.x <= 0 || item.placement.size.y <= 0) continue;
        if (engine::UiLayout::Contains(item.placement, p)) return true;
    }
    return false;
}

void InputRouter::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && !mouseCaptured_)
                Press(ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_)
                Release(ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            pointerInside_ = true;
            Move(ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_CONTROLLERDEVICEADDED:
            OpenGamepad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            CloseGamepad(e.cdevice.which);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) pointerInside_ = false;
            break;
        default:
            break;
    }
}

void InputRouter::Press(engine::Vec2 p) {
    mouseDown_ = true;
    pointer_ = p;
    engine::Platform::simulatedTouchScreen().Press(kMouseFinger, p);
    if (engine::Button* b = engine::UiLayout::ButtonAt(p)) {
        pressed_ = b;
        return;
    }
    if (OnInterface(p)) return;
    dragging_ = true;
    origin_ = current_ = p;
}

void InputRouter::Move(engine::Vec2 p) {
    pointer_ = p;
    if (!mouseDown_) return;
    engine::Platform::simulatedTouchScreen().Move(kMouseFinger, p);
    if (!dragging_) return;
    current_ = p;
    // A floating stick: dragging past the rim pulls the base along, so turning back is quick.
    engine::Vec2 d = current_ - origin_;
    float r = dragRadius();
    if (d.Length() > r) origin_ = current_ - d.Normalized() * r;
}

void InputRouter::Release(engine::Vec2 p) {
    mouseDown_ = false;
    engine::Platform::simulatedTouchScreen().Release(kMouseFinger, p);
    if (engine::Button* b = pressed_.get()) {
        if (engine::UiLayout::ButtonAt(p) == b) clicks_.emplace_back(b);
        pressed_ = nullptr;
    }
    dragging_ = false;
}

void InputRouter::ReleaseAll() {
    engine::Platform::simulatedTouchScreen().CancelAll();
    mouseDown_ = false;
    dragging_ = false;
    pressed_ = nullptr;
    stick_ = {};
    engine::Platform::simulatedJoystick().Release();
}

void InputRouter::OpenGamepad(int index) {
    if (pad_ != nullptr || !SDL_IsGameController(index)) return;
    pad_ = SDL_GameControllerOpen(index);
    if (pad_ != nullptr) engine::Log::Info(std::string("Gamepad connected: ") + SDL_GameControllerName(pad_));
}

void InputRouter::CloseGamepad(SDL_JoystickID id) {
    if (pad_ == nullptr) return;
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) != id) return;
    SDL_GameControllerClose(pad_);
    pad_ = nullptr;
    engine::Log::Info("Gamepad disconnected");
    // Another pad may still be there.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) {
            OpenGamepad(i);
            break;
        }
}

engine::Vec2 InputRouter::KeyboardStick() const {
    if (keyboardCaptured_) return {};
    const Uint8* k = SDL_GetKeyboardState(nullptr);
    float x = static_cast<float>((k[SDL_SCANCODE_D] || k[SDL_SCANCODE_RIGHT]) -
                                 (k[SDL_SCANCODE_A] || k[SDL_SCANCODE_LEFT]));
    float y = static_cast<float>((k[SDL_SCANCODE_W] || k[SDL_SCANCODE_UP]) -
                                 (k[SDL_SCANCODE_S] || k[SDL_SCANCODE_DOWN]));
    return engine::Vec2{x, y}.Normalized();
}

engine::Vec2 InputRouter::GamepadStick() const {
    if (pad_ == nullptr) return {};
    auto axis = [this](SDL_GameControllerAxis a) {
        return static_cast<float>(SDL_GameControllerGetAxis(pad_, a)) / 32767.0f;
    };
    // SDL's y grows downwards; the joystick's grows upwards.
    engine::Vec2 v{axis(SDL_CONTROLLER_AXIS_LEFTX), -axis(SDL_CONTROLLER_AXIS_LEFTY)};
    float m = v.Length();
    if (m < kStickDeadZone) {
        // The D-pad, for pads whose stick is worn or missing.
        float x = static_cast<float>(SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) -
                                     SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
        float y = static_cast<float>(SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_UP) -
                                     SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
        return engine::Vec2{x, y}.Normalized();
    }
    // Rescale past the dead zone so the stick still reaches every speed from zero.
    float scaled = std::min(1.0f, (m - kStickDeadZone) / (1 - kStickDeadZone));
    return v.Normalized() * scaled;
}

void InputRouter::Update() {
    engine::Vec2 v;
    if (dragging_) {
        engine::Vec2 d = (current_ - origin_) / dragRadius();
        float m = std::min(d.Length(), 1.0f);
        v = m < kDragDeadZone ? engine::Vec2{} : d.Normalized() * m;
    } else if (engine::Vec2 pad = GamepadStick(); pad.Length() > 0) {
        v = pad;
    } else {
        v = KeyboardStick();
    }
    if (!mouseDown_)
        hovered_ = pointerInside_ && !mouseCaptured_ ? engine::UiLayout::ButtonAt(pointer_) : nullptr;
    if (steeringDisabled_) return;
    stick_ = v;
    engine::Platform::simulatedJoystick().Set(v);
}

void InputRouter::RunFrameStart() {
    double t = engine::Time::unscaledTime();
    // What the game saw, whoever steered: a bot's session replays too.
    if (recorder_ != nullptr) recorder_->Joystick(t, engine::Platform::joystick().value());
    std::vector<engine::Ref<engine::Button>> clicks;
    clicks.swap(clicks_);
    for (const engine::Ref<engine::Button>& ref : clicks) {
        engine::Button* b = ref.get();
        if (b == nullptr) continue;
        if (recorder_ != nullptr) recorder_->Click(t, b->gameObject().Path());
        b->Click();
    }
    if (recorder_ != nullptr) recorder_->MaybeFlush();
}

}  // namespace desktop
