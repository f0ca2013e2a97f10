#pragma once
// Turns the desktop's devices into the engine's: WASD / arrow keys, a gamepad's left stick and
// a mouse drag on the floor steer the virtual joystick (a drag wins over the stick, the stick
// over the keys); the mouse is also the touch screen's one finger (y flipped: touches start at
// the bottom left); a click on an interface button presses it (the click runs when the button
// is released over it, at the next frame start, like a tap).
#include <SDL.h>

#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

namespace engine {
class Button;
}

namespace desktop {

class InputRecorder;

class InputRouter {
public:
    InputRouter();
    ~InputRouter();
    InputRouter(const InputRouter&) = delete;
    InputRouter& operator=(const InputRouter&) = delete;

    // The drawable's size [pixels] and its density, for turning window points into screen pixels.
    void SetSurface(int widthPixels, int heightPixels, float pixelsPerPoint);
    void SetRecorder(InputRecorder* recorder) { recorder_ = recorder; }
    // While a tool window (the inspector) has the pointer or the keyboard, the game gets neither.
    void SetCaptured(bool mouse, bool keyboard);
    // The bot steers: the player's stick input is ignored (buttons still work).
    void SetSteeringDisabled(bool disabled) { steeringDisabled_ = disabled; }

    // One SDL event: pointer, keys, gamepads. Window events are the host's.
    void Handle(const SDL_Event& event);
    // Before the frame: works out the stick from all devices and hands it to the joystick.
    void Update();
    // At frame start (after the platform took its snapshots): runs the clicks and records the
    // frame's input.
    void RunFrameStart();
    // The host lost focus: every finger, drag and key lets go.
    void ReleaseAll();

    engine::Vec2 stick() const { return stick_; }
    bool dragging() const { return dragging_; }
    engine::Vec2 dragOrigin() const { return origin_; }  // screen pixels, bottom-left origin
    engine::Vec2 dragCurrent() const { return current_; }
    float dragRadius() const;  // [pixels]
    engine::Button* pressedButton() const { return pressed_.get(); }
    engine::Button* hoveredButton() const { return hovered_.get(); }
    bool hasGamepad() const { return pad_ != nullptr; }
    SDL_GameController* gamepad() const { return pad_; }

    // Screen pixels (bottom-left origin) of a window point.
    engine::Vec2 ToScreen(float windowX, float windowY) const;
    // Whether a press at this screen point lands on visible interface (so it is no floor drag).
    static bool OnInterface(engine::Vec2 screen);

private:
    void Press(engine::Vec2 p);
    void Release(engine::Vec2 p);
    void Move(engine::Vec2 p);
    void OpenGamepad(int deviceIndex);
    void CloseGamepad(SDL_JoystickID id);
    engine::Vec2 KeyboardStick() const;
    engine::Vec2 GamepadStick() const;

    int width_ = 1, height_ = 1;
    float ppp_ = 1;
    bool mouseCaptured_ = false, keyboardCaptured_ = false;
    bool steeringDisabled_ = false;
    bool mouseDown_ = false;
    bool dragging_ = false;
    engine::Vec2 origin_, current_, pointer_;
    bool pointerInside_ = false;
    engine::Vec2 stick_;
    engine::Ref<engine::Button> pressed_, hovered_;
    std::vector<engine::Ref<engine::Button>> clicks_;
    SDL_GameController* pad_ = nullptr;
    InputRecorder* recorder_ = nullptr;
};

}  // namespace desktop
