#pragma once
// The game's window: SDL2 video, an OpenGL 3.3 core context with GLEW for our own calls, and
// Dear ImGui on top of it (its SDL2 and OpenGL3 backends). One per process.
#include <cstdint>
#include <string>

struct SDL_Window;

namespace desktop {

struct WindowSettings {
    std::string title = "Mansion";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool hidden = false;
};

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Whether a display is there to open a window on.
    static bool HasDisplay();
    // False with a one-line reason: no display, no OpenGL 3.3, ImGui failing to start.
    bool Open(const WindowSettings& settings, std::string& error);
    void Close();
    bool isOpen() const { return window_ != nullptr; }

    SDL_Window* sdl() const { return window_; }
    std::uint32_t id() const;
    // The GL surface [pixels]; differs from the window's size on high-density screens.
    void DrawableSize(int& width, int& height) const;
    // Window coordinates (top-left origin, points) per drawable pixel.
    float PixelsPerPoint() const;
    const std::string& glVersion() const { return glVersion_; }

    void Swap();

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool videoStarted_ = false;
    bool imguiStarted_ = false;
    std::string glVersion_;
};

}  // namespace desktop
