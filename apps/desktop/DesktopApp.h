#pragma once
// The desktop game: the same scene, game code and frame loop as mansion-sim, in a window.
//
// Per frame: SDL events (pointer, keys, pads, focus) go to the input router and ImGui; the
// joystick is set from the devices; Engine::Tick runs the frame, and its Render phase draws
// the scene and the interface (the host's render system); then the tools (inspector, the
// on-screen stick), the ImGui pass, an optional read-back for a screenshot, and the swap.
// The loop is capped at Application::targetFrameRate (60 when the game leaves it at the
// platform default); screenshot runs step a virtual clock instead, as fast as the game runs,
// and draw only their last kDrawnFramesAtEnd frames (so the picture's fades and walk cycles
// have settled).
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "DesktopOptions.h"
#include "InputRecorder.h"
#include "InputRouter.h"
#include "Inspector.h"
#include "PauseMenu.h"
#include "SceneRenderer.h"
#include "Screenshot.h"
#include "SoundEffects.h"
#include "UiPainter.h"
#include "Window.h"
#include "engine/core/Event.h"

namespace engine {
class SqlitePreferenceStore;
}
namespace sim {
class Autoplayer;
class OfferPolicy;
}  // namespace sim

namespace desktop {

struct FrameStats {
    double updateMs = 0;  // Engine::Tick without the drawing in its render phase
    double renderMs = 0;  // the scene, the interface and the ImGui pass
    double sceneMs = 0;   // of which the 3D scene (exact only with SetFinishEachFrame)
    double fps = 0;       // over the last second
    RenderCounts counts;
};

class DesktopApp {
public:
    explicit DesktopApp(DesktopOptions options);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Window, content, preference store, engine, first scene. False with a one-line error.
    bool Start(std::string& error);
    // One frame of `dt` seconds. False once the player closed the window. Without `draw` the
    // game runs its frame but nothing is drawn or shown (the fast part of a screenshot run).
    bool Frame(double dt, bool draw = true);
    // The main loop until the window closes or --seconds ran out; then the screenshot and the
    // recording are written. The process exit code: 0, or 2 with `error` set.
    int Run(std::string& error);

    // The next frame is read back before it is shown (see lastCapture()).
    void CaptureNextFrame() { capture_ = true; }
    const Pixels& lastCapture() const { return captured_; }
    // Benchmarks: wait for the GPU inside the render timing, so it counts what it costs.
    void SetFinishEachFrame(bool finish) { finishEachFrame_ = finish; }

    const FrameStats& stats() const { return stats_; }
    InputRouter& input() { return input_; }
    Window& window() { return window_; }
    Inspector& inspector() { return inspector_; }
    SceneRenderer& scene() { return renderer_; }
    SoundEffects& sounds() { return sounds_; }
    const DesktopOptions& options() const { return options_; }
    bool focused() const { return focused_; }
    PauseMenu& pauseMenu() { return pause_; }
    // With --bot: the autoplayer and its answers to the offers, as the headless runner's.
    const sim::Autoplayer* bot() const { return bot_.get(); }
    const sim::OfferPolicy* offers() const { return offers_.get(); }
    // The game's clocks stand still: the pause menu or the key help is up.
    bool paused() const { return pause_.isOpen() || pause_.showsKeyHelp() || consent_.isOpen(); }
    ConsentDialog& consentDialog() { return consent_; }

private:
    // Every path the options name, before the window opens.
    bool CheckPaths(std::string& error) const;
    void PollEvents();
    void OnWindowEvent(const SDL_WindowEvent& e);
    void UpdateSurface();
    void FollowApplicationSettings();
    void RenderPhase();
    void DrawStick();
    void LoadFonts();
    void Pace(std::chrono::steady_clock::time_point frameStart);
    void SaveScreenshotNow();
    void SetPaused(bool paused);
    void DrawPauseMenu();
    void DrawConsentDialog();
    // Closing the window or quitting: the game hears it is going away and the store is made
    // durable, once.
    void SaveBeforeQuit();

    DesktopOptions options_;
    Window window_;
    SceneRenderer renderer_;
    UiPainter painter_;
    InputRouter input_;
    InputRecorder recorder_;
    Inspector inspector_;
    PauseMenu pause_;
    ConsentDialog consent_;
    engine::ScopedConnection privacyChoices_;  // the settings panel asks for the dialog
    bool wasPaused_ = false;
    bool savedForQuit_ = false;
    std::uint64_t popupsHeard_ = 0;  // the painter's popup count the popup sound last followed
    SoundEffects sounds_;
    std::unique_ptr<engine::SqlitePreferenceStore> store_;
    std::unique_ptr<sim::Autoplayer> bot_;
    std::unique_ptr<sim::OfferPolicy> offers_;  // with the bot: how it answers the offers
    bool started_ = false;
    bool quit_ = false;
    bool focused_ = true;
    bool capture_ = false;
    bool pendingScreenshot_ = false;  // F12: the captured frame goes to a file
    bool finishEachFrame_ = false;
    bool drawing_ = true;  // this frame is drawn and shown
    // Whether the screen saver was last allowed; unset until the first frame applies the game's
    // wish (SDL itself starts with the screen saver off).
    std::optional<bool> screensaverAllowed_;
    Pixels captured_;
    int width_ = 1, height_ = 1;
    float ppp_ = 1;
    FrameStats stats_;
    double renderInTick_ = 0;  // [seconds] this frame's drawing inside Engine::Tick
    double sceneInTick_ = 0;   // [seconds] of which the 3D scene
    int framesThisSecond_ = 0;
    std::chrono::steady_clock::time_point secondStart_{};
};

}  // namespace desktop
