/*
 * Collects SDL events between frames and turns them into fingers on the simulated touch screen, a
 * stick value and a queue of button clicks. Handle only updates state and touches; Update then
 * picks the stick source for the coming frame, RunFrameStart delivers queued clicks, and
 * RecordStick notes what the game read afterwards. The mouse's finger number is the shared state
 * that decides who steers: while it equals the steering finger, keys and gamepad are held back.
 * Losing focus or pointer capture ends presses in progress, so nothing stays held without its
 * release event.
 */
#include "InputRouter.h"

#include <algorithm>
#include <cmath>

#include "InputRecorder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedTouchScreen.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiLayout.h"
#include "player/PlayerController.h"
#include "player/StickFinger.h"
#include "player/TouchJoystick.h"

namespace desktop {
namespace {

constexpr float kStickDeadZone = 0.2f;  // of the gamepad stick's travel

engine::SimulatedTouchScreen& Touches() {
    return engine::Platform::simulatedTouchScreen();
}

}  // namespace

InputRouter::InputRouter() = default;

InputRouter::~InputRouter() {
    if (pad_ != nullptr) SDL_GameControllerClose(pad_);
}

// Sizes below 1 are raised to 1 and a density that is not positive becomes 1, so ToScreen has
// usable factors even while the window has no area.
void InputRouter::SetSurface(int w, int h, float ppp) {
    width_ = std::max(w, 1);
    height_ = std::max(h, 1);
    ppp_ = ppp > 0 ? ppp : 1;
}

void InputRouter::SetCaptured(bool mouse, bool keyboard) {
    // Once the tool window owns the pointer, a press already begun in the game is ended here, at
    // the last known position.
    if (mouse && !mouseCaptured_ && mouseDown_) Release(pointer_);
    mouseCaptured_ = mouse;
    keyboardCaptured_ = keyboard;
}

engine::Vec2 InputRouter::ToScreen(float x, float y) const {
    // Scales first, then flips y within the pixel height: with height 1200 and density 2, window
    // point (100, 50) becomes (200, 1100).
    return {x * ppp_, static_cast<float>(height_) - y * ppp_};
}

void InputRouter::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && !mouseCaptured_)
                Press(ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            // Tests mouseDown_ rather than the capture flag, so only a press that the game
            // received gets a release.
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_)
                Release(ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            pointerInside_ = true;
            Move(ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped because the bit is already set; it would also bring back a
            // key that ReleaseAll has just cleared while it is physically down.
            if (e.key.repeat == 0) Key(e.key.keysym.scancode, e.type == SDL_KEYDOWN);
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

void InputRouter::Key(SDL_Scancode key, bool down) {
    // The bitset's operator[] does no range check, hence the test. Keys are tracked during capture
    // too, and KeyboardStick does the ignoring, so a key released in the tool window is not left
    // held.
    if (key >= 0 && key < SDL_NUM_SCANCODES) keys_[static_cast<std::size_t>(key)] = down;
}

void InputRouter::Press(engine::Vec2 p) {
    mouseDown_ = true;
    pointer_ = p;
    engine::Button* button = engine::UiLayout::ButtonAt(p);
    if (button != nullptr) pressed_ = button;
    if (button == nullptr && !game::TouchJoystick::OnInterface(p)) {
        // On the floor: the steering finger. It takes over from the keys, whose finger lifts
        // first (the touch screen lets it come down again here on the next frame).
        if (steeringDisabled_) return;
        stickFinger_.Lift();
        mouseFinger_ = game::StickFinger::kSteeringFinger;
    } else {
        mouseFinger_ = kTapFinger;
    }
    Touches().Press(mouseFinger_, p);
}

void InputRouter::Move(engine::Vec2 p) {
    pointer_ = p;
    if (mouseDown_ && mouseFinger_ != kNoFinger) Touches().Move(mouseFinger_, p);
}

void InputRouter::Release(engine::Vec2 p) {
    mouseDown_ = false;
    if (mouseFinger_ != kNoFinger) Touches().Release(mouseFinger_, p);
    mouseFinger_ = kNoFinger;
    // A click counts only if the release lands on the button that was pressed; dragging off it
    // cancels. The button may have been destroyed meanwhile, in which case get() gives null and
    // nothing is queued.
    if (engine::Button* b = pressed_.get()) {
        if (engine::UiLayout::ButtonAt(p) == b) clicks_.emplace_back(b);
        pressed_ = nullptr;
    }
}

void InputRouter::ReleaseAll() {
    Touches().CancelAll();
    mouseDown_ = false;
    mouseFinger_ = kNoFinger;
    pressed_ = nullptr;
    keys_.reset();
    stick_ = {};
    // The touch screen has already cancelled its fingers, so the stick finger only has to drop its
    // own record. Clicks already queued are kept and still run at the next frame start.
    stickFinger_.Forget();
}

void InputRouter::OpenGamepad(int index) {
    // The first pad opened stays in use until it is removed. SDL passes a device index when a pad
    // is added but an instance id when it is removed, which is why CloseGamepad compares ids.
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
    auto held = [this](SDL_Scancode a, SDL_Scancode b) {
        return keys_[static_cast<std::size_t>(a)] || keys_[static_cast<std::size_t>(b)];
    };
    // Opposite keys cancel to 0. W with D gives (1, 1), normalized to about (0.71, 0.71), so
    // diagonals are no faster than straight lines.
    float x = static_cast<float>(held(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT) -
                                 held(SDL_SCANCODE_A, SDL_SCANCODE_LEFT));
    float y =
        static_cast<float>(held(SDL_SCANCODE_W, SDL_SCANCODE_UP) - held(SDL_SCANCODE_S, SDL_SCANCODE_DOWN));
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
    // Hover is frozen while the mouse is down, so dragging across other buttons does not light
    // them up.
    if (!mouseDown_)
        hovered_ = pointerInside_ && !mouseCaptured_ ? engine::UiLayout::ButtonAt(pointer_) : nullptr;
    if (steeringDisabled_) return;
    engine::Vec2 pad = GamepadStick();
    stick_ = pad.Length() > 0 ? pad : KeyboardStick();
    // A drag on the floor holds the steering finger; the keys wait for it to lift.
    if (!floorDrag()) stickFinger_.Set(stick_);
}

void InputRouter::RunFrameStart() {
    double t = engine::Time::unscaledTime();
    std::vector<engine::Ref<engine::Button>> clicks;
    // Swapping empties the queue first: a click queued by a handler waits for the next frame and
    // cannot disturb this loop.
    clicks.swap(clicks_);
    for (const engine::Ref<engine::Button>& ref : clicks) {
        engine::Button* b = ref.get();
        if (b == nullptr) continue;
        // Recorded before Click runs, because the handler may destroy the button or move it, and
        // the path is needed for replay. An earlier click in the same batch can also destroy a
        // later button, hence the null test above.
        if (recorder_ != nullptr) recorder_->Click(t, b->gameObject().Path());
        b->Click();
    }
}

void InputRouter::RecordStick() {
    if (recorder_ == nullptr) return;
    // What the game saw, whoever steered: a bot's session replays too. The avatar's stick; in a
    // scene without an avatar the on-screen stick, or the stick device.
    const engine::IVirtualJoystick* seen = &engine::Platform::joystick();
    if (const game::PlayerController* player = game::PlayerController::Instance.get())
        seen = &player->Stick();
    else if (const game::TouchJoystick* stick = game::TouchJoystick::Instance.get())
        seen = stick;
    recorder_->Joystick(engine::Time::unscaledTime(), seen->value());
    recorder_->MaybeFlush();
}

}  // namespace desktop
