#pragma once
// The game screen's class-wide state that the folders below the screen read and the avatar
// writes: the popup gate and the cash rain. It lives here, below all of them, so none of them
// includes the screen; the screen (UIManager) names the same fields as its own.
//
// The popup gate: an offer that opens sets isPopupActive (one that finds it set does nothing);
// its close paths set isPopupClosed; the avatar's first joystick input after that clears both.
// All four keep their values across level loads.
namespace game {

struct ScreenState {
    static inline bool isPopupActive = false;
    static inline bool isPopupClosed = false;
    static inline bool isFlyingRewardActive = false;
    static inline float cashRainTimer = 0;  // [seconds] left; counts down every frame, below 0 too
};

}  // namespace game
