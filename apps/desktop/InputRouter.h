#pragma once
// Turns the desktop's devices into the engine's. Everything that steers becomes a finger on the
// touch screen, which the game's touch tracker follows and its on-screen stick reads: the mouse
// is a finger (y flipped: touches start at the bottom left), and WASD / arrow keys and a
// gamepad's left stick hold a virtual finger on the stick (StickFinger). A drag on the floor
// wins over the stick, the stick over the keys. A click on an interface button presses it (the
// click runs when the button is released over it, at the next frame start, like a tap); that
// press is a finger of its own, so it leaves the steering finger where it is.
#include <SDL.h>

#include <bitset>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "player/StickFinger.h"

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
    // The bot steers: the player's steering is ignored (buttons still work).
    void SetSteeringDisabled(bool disabled) { steeringDisabled_ = disabled; }

    // One SDL event: pointer, keys, gamepads. Window events are the host's.
    void Handle(const SDL_Event& event);
    // Before the frame: the keys' or the gamepad's stick value goes to the steering finger.
    void Update();
    // At frame start (after the platform took its snapshots): runs and records the clicks.
    void RunFrameStart();
    // After the frame's Update: records what the avatar's stick read.
    void RecordStick();
    // The host lost focus: every finger and key lets go.
    void ReleaseAll();

    engine::Vec2 stick() const { return stick_; }  // the keys' or the gamepad's value
    bool floorDrag() const { return mouseFinger_ == game::StickFinger::kSteeringFinger; }
    engine::Button* pressedButton() const { return pressed_.get(); }
    engine::Button* hoveredButton() const { return hovered_.get(); }
    bool hasGamepad() const { return pad_ != nullptr; }
    SDL_GameController* gamepad() const { return pad_; }

    // Screen pixels (bottom-left origin) of a window point.
    engine::Vec2 ToScreen(float windowX, float windowY) const;

private:
    void Press(engine::Vec2 p);
    void Release(engine::Vec2 p);
    void Move(engine::Vec2 p);
    void OpenGamepad(int deviceIndex);
    void CloseGamepad(SDL_JoystickID id);
    void Key(SDL_Scancode key, bool down);
    engine::Vec2 KeyboardStick() const;
    engine::Vec2 GamepadStick() const;

    static constexpr int kNoFinger = -1;
    static constexpr int kTapFinger = 1;  // a press on the interface

    int width_ = 1, height_ = 1;
    float ppp_ = 1;
    bool mouseCaptured_ = false, keyboardCaptured_ = false;
    bool steeringDisabled_ = false;
    bool mouseDown_ = false;
    int mouseFinger_ = kNoFinger;  // the finger the mouse holds down on the touch screen
    engine::Vec2 pointer_;
    bool pointerInside_ = false;
    // The keys held, from their events (so a focus loss lets them all go).
    std::bitset<SDL_NUM_SCANCODES> keys_;
    engine::Vec2 stick_;
    game::StickFinger stickFinger_;
    engine::Ref<engine::Button> pressed_, hovered_;
    std::vector<engine::Ref<engine::Button>> clicks_;
    SDL_GameController* pad_ = nullptr;
    InputRecorder* recorder_ = nullptr;
};

}  // namespace desktop
