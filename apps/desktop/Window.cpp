/*
 * Opens an SDL2 window with an OpenGL 3.3 core context, loads the GL functions through GLEW and
 * starts Dear ImGui on top. Open builds these layers in that order, since each needs the one
 * before; when a step after the window request fails, it fills the error text and hands what
 * exists to Close. Close takes the layers down in reverse, guided by the same handles and flags.
 * The size queries and Swap work on the open window, so they belong between a successful Open and
 * Close.
 */
#include "Window.h"

#include <GL/glew.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cstdint>
#include <cstdlib>

namespace desktop {

Window::~Window() {
    Close();
}

bool Window::HasDisplay() {
    // A variable that is set but empty counts as missing, so DISPLAY="" alone gives no display.
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr && *v != '\0';
    };
    // SDL_VIDEODRIVER chooses a driver on purpose (offscreen for headless GPU runs, say).
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

bool Window::Open(const WindowSettings& s, std::string& error) {
    constexpr const char* kHint = "; mansion-sim runs the game without one";
    // Without a display SDL would fall back to its offscreen driver and draw nowhere.
    if (!HasDisplay()) {
        error =
            std::string("cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set)") + kHint;
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window (no display?): ") + SDL_GetError() + kHint;
        return false;
    }
    videoStarted_ = true;
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    std::uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (s.hidden) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width,
                               s.height, flags);
    if (window_ == nullptr) {
        error = std::string("cannot open a window with OpenGL: ") + SDL_GetError();
        Close();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        error = std::string("OpenGL 3.3 core is not available: ") + SDL_GetError();
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // A core profile has no single extension string for GLEW to search; this makes it look up the
    // entry points regardless.
    glewExperimental = GL_TRUE;
    GLenum glew = glewInit();
    // GLEW 2.1 reports "no GLX display" on EGL-only (Wayland) contexts although it loaded the
    // functions; the version check below is the one that counts.
    if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY) {
        error = std::string("cannot load the OpenGL functions: ") +
                reinterpret_cast<const char*>(glewGetErrorString(glew));
        Close();
        return false;
    }
    // Both start at zero, so a driver that does not know these queries leaves 0.0 and fails the
    // version check.
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    glVersion_ = version != nullptr ? version : "";
    // Version 3.2 gives 32 and is refused, 3.3 gives 33 and 4.1 gives 41. The pointer test also
    // confirms that GLEW really loaded functions.
    if (major * 10 + minor < 33 || glGenVertexArrays == nullptr) {
        error = "OpenGL 3.3 is needed, the driver offers " +
                (glVersion_.empty() ? std::string("none") : glVersion_);
        Close();
        return false;
    }
    SDL_GL_SetSwapInterval(1);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Null names stop ImGui from writing its settings and log files to the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    if (!ImGui_ImplSDL2_InitForOpenGL(window_, context_) || !ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "cannot start the interface renderer (Dear ImGui) on this OpenGL driver";
        ImGui::DestroyContext();
        Close();
        return false;
    }
    // Set only once both backends run, because Close calls their shutdown functions on the
    // strength of this flag.
    imguiStarted_ = true;
    return true;
}

// The ImGui backends go first because they release GL objects and need the live context. Each
// handle is reset after release, so a second call, such as the destructor's after a failed Open,
// does nothing.
void Window::Close() {
    if (imguiStarted_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        imguiStarted_ = false;
    }
    if (context_ != nullptr) {
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    // SDL's video stays up until the process ends: quitting it closes the X connection and
    // unloads Mesa's driver with allocations it never frees (a leak checker's false alarm), and
    // a later window would only open it again.
    videoStarted_ = false;
}

std::uint32_t Window::id() const {
    return window_ != nullptr ? SDL_GetWindowID(window_) : 0;
}

void Window::DrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
    // Both sides are at least 1, so callers can divide by them.
    if (width < 1) width = 1;
    if (height < 1) height = 1;
}

float Window::PixelsPerPoint() const {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &w, &h);
    DrawableSize(dw, dh);
    // A window 1280 units wide with a 2560 pixel surface gives 2; a zero width falls back to 1.
    return w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f;
}

void Window::Swap() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace desktop
