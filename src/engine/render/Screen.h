#pragma once
// The size of the surface the game is drawn on [pixels]. The host sets it from its window or
// from the device's display metrics; cameras and screen-space canvases read it. Until then it
// is a 1080 x 1920 portrait phone screen.
namespace engine {

class Screen {
public:
    static constexpr int kDefaultWidth = 1080;
    static constexpr int kDefaultHeight = 1920;

    static int width();
    static int height();
    // Values below 1 are raised to 1, so aspect ratios stay finite.
    static void SetSize(int width, int height);
    static void Reset() { SetSize(kDefaultWidth, kDefaultHeight); }
};

}  // namespace engine
