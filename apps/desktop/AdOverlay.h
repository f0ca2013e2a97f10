#pragma once
// What the simulated ad networks put on the screen, drawn over the game: the banner strip at
// the bottom of the window, and a full-screen interstitial or rewarded video with its
// countdown, its close button once the network allows it, and a click on the ad itself.
struct ImFont;

namespace engine {
class AdScreen;
}

namespace desktop {

// Draws into this ImGui frame. Returns the banner's height on screen [points], 0 without one.
float DrawAds(engine::AdScreen& screen, ImFont* font, float widthPoints, float heightPoints,
              float pixelsPerPoint);

}  // namespace desktop
