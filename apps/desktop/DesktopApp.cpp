/*
 * Hosts the game in a desktop window: it starts it, feeds it input, runs its frames and shuts it
 * down. Start hands StartGame three callbacks, which check the output paths, open the window with
 * its renderer, fonts and sound, and install the engine systems. Run then calls Frame in a loop,
 * and each Frame polls events, ticks the engine and draws the overlays before swapping. The scene
 * is drawn inside the tick, where the Render phase calls RenderPhase, so the ImGui frame has to be
 * begun before it. Pausing and quitting are flags that Frame looks at after the events.
 */
#include "DesktopApp.h"

#include <GL/glew.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "AdOverlay.h"
#include "Autoplayer.h"
#include "DesktopHaptics.h"
#include "FatalError.h"
#include "OfferPolicy.h"
#include "StartChecks.h"
#include "StartGame.h"
#include "engine/adnet/AdNet.h"
#include "engine/adnet/AdScreen.h"
#include "engine/core/Engine.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedDisplay.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Content.h"
#include "player/TouchJoystick.h"
#include "player/TouchTracker.h"
#include "services/sdk/ConsentService.h"
#include "services/sdk/Core.h"
#include "services/sdk/PrivacyChoices.h"
#include "ui/UIManager.h"

namespace desktop {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Optional desktop settings in the content: {"platform": {...}} as ReadPlatformSettings takes
// it (the hosts the game may open in the browser, chiefly).
bool ReadDesktopConfig(engine::PlatformSettings& settings, std::string& error) {
    std::string text, why;
    auto path = engine::Content::Resolve("config/desktop.json", why);
    // The file is optional: when it is absent the settings stay as they were and the start goes
    // on. A file that is there but malformed stops the start instead.
    if (!path || !std::filesystem::exists(*path)) return true;
    if (!engine::Content::ReadText("config/desktop.json", text, why)) {
        error = why;
        return false;
    }
    // The last argument turns exceptions off, so a syntax error comes back as a discarded value
    // and is tested below.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = "config/desktop.json: not a JSON object";
        return false;
    }
    if (json.contains("platform") && !engine::ReadPlatformSettings(json["platform"], settings, why)) {
        error = "config/desktop.json: " + why;
        return false;
    }
    return true;
}

// Returns the first candidate that is a regular file within the content size limit, or an empty
// string when none is. The error_code overloads make a missing path simply not match, where the
// plain ones could throw.
std::string FirstExisting(std::initializer_list<std::filesystem::path> candidates) {
    std::error_code ec;
    for (const auto& p : candidates)
        if (std::filesystem::is_regular_file(p, ec) &&
            std::filesystem::file_size(p, ec) <= engine::kMaxContentFileBytes && !ec)
            return p.string();
    return {};
}

void StyleTools() {
    ImGuiStyle& s = ImGui::GetStyle();
    // StyleColorsDark fills the whole colour table, so it has to come before the single colours
    // set below or it would overwrite them.
    ImGui::StyleColorsDark(&s);
    s.WindowRounding = 8;
    s.FrameRounding = 4;
    s.GrabRounding = 4;
    s.ScrollbarRounding = 6;
    ImVec4* c = s.Colors;
    c[ImGuiCol_WindowBg] = {0.11f, 0.07f, 0.08f, 0.95f};
    c[ImGuiCol_ChildBg] = {0.08f, 0.05f, 0.06f, 0.6f};
    c[ImGuiCol_TitleBg] = {0.32f, 0.10f, 0.16f, 1};
    c[ImGuiCol_TitleBgActive] = {0.45f, 0.13f, 0.22f, 1};
    c[ImGuiCol_Header] = {0.45f, 0.16f, 0.24f, 0.7f};
    c[ImGuiCol_HeaderHovered] = {0.58f, 0.22f, 0.30f, 0.8f};
    c[ImGuiCol_HeaderActive] = {0.70f, 0.45f, 0.20f, 0.9f};
    c[ImGuiCol_FrameBg] = {0.22f, 0.12f, 0.14f, 0.8f};
    c[ImGuiCol_FrameBgHovered] = {0.36f, 0.18f, 0.20f, 0.8f};
    c[ImGuiCol_CheckMark] = {0.95f, 0.78f, 0.40f, 1};
    c[ImGuiCol_SliderGrab] = {0.95f, 0.78f, 0.40f, 1};
    c[ImGuiCol_Button] = {0.45f, 0.16f, 0.24f, 0.8f};
}

}  // namespace

DesktopApp::DesktopApp(DesktopOptions options) : options_(std::move(options)) {}

// Takes the host apart while its members still exist, since the haptics hold callbacks into input_
// and sounds_. The store serves as the sign that a game was started; it is detached from
// PlayerPrefs before it is closed, so no later preference call reaches a closed store. The
// recorder is still open here only if Run did not get to close it, and then an error can only be
// logged.
DesktopApp::~DesktopApp() {
    std::string error;
    if (recorder_.isOpen() && !recorder_.Close(error)) engine::Log::Error(error);
    if (game_.store) {
        engine::Engine::Get().Reset();
        engine::Platform::SetHaptics(nullptr);
        DovrikTouchManager::TouchManager::SetScreenToWorld(nullptr);
        engine::PlayerPrefs::SetStore(nullptr);
        game_.store->Close();
    }
    sounds_.Close();
    engine::Screen::Reset();
    engine::Log::SetFile("");
}

bool DesktopApp::CheckPaths(std::string& error) const {
    const DesktopOptions& o = options_;
    // Naming std::pair on the first element fixes the type of the list; the other braces follow
    // it. The checks stop at the first failure, which leaves its message in the error.
    for (const auto& [flag, path] : {std::pair{"--log", &o.logFile},
                                     {"--events", &o.eventsFile},
                                     {"--record", &o.record},
                                     {"--screenshot", &o.screenshot}})
        if (!host::CheckOutputFile(flag, *path, error)) return false;
    // Without a path of its own the game will use the default store, so that is the one tested for
    // writing.
    std::string store = o.prefsPath.empty() ? engine::DefaultPreferencePath() : o.prefsPath;
    return host::CheckWritableStore("--prefs", store, error) && host::CheckScene("--scene", o.scene, error);
}

// Copies the command-line options into the form StartGame takes and lends it three callbacks bound
// to this object. What follows the call needs the running game: the privacy question looks up a
// service, and the inspected object is searched in the loaded scene.
bool DesktopApp::Start(std::string& error) {
    host::GameOptions game;
    game.scene = options_.scene;
    game.contentDir = options_.contentDir;
    game.prefsPath = options_.prefsPath;
    game.logFile = options_.logFile;
    game.seed = options_.seed;
    game.platform.userDataFolder = options_.userDataFolder;
    game.platform.launchUrls = true;  // a desktop has a browser
    // The publisher layer's outside world, simulated as in the headless runner (ads play on screen).
    game.sdk.eventsFile = options_.eventsFile;
    game.sdk.consent = options_.consent;
    game.sdk.remoteConfig = options_.remoteConfig;
    game.checkHost = [this](std::string& why) { return CheckPaths(why); };
    game.prepareHost = [this](host::GameOptions& options, std::string& why) {
        return PrepareHost(options, why);
    };
    game.installHost = [this](std::string&) {
        InstallHost();
        return true;
    };
    if (!host::StartGame(std::move(game), game_, error)) return false;
    // The publisher layer waits for the player's privacy answer; a player's first run asks it
    // (the settings panel asks again on request).
    privacyChoices_ = sdk::PrivacyChoices::OpenRequested().Subscribe([this] { consent_.Open(); });
    // Only an interactive run opens the question by itself; a run with nobody at the window would
    // have no one to answer it.
    if (auto* consent = Talvik::Core::GetService<Talvik::Privacy::ConsentService>();
        consent != nullptr && consent->NeedsDecision() && options_.Interactive())
        consent_.Open();
    if (!options_.inspect.empty()) {
        // A name that finds nothing costs a warning, not the start.
        engine::GameObject* o = engine::Engine::Get().Find(options_.inspect);
        if (o == nullptr)
            engine::Log::Warning("--inspect: no active object '" + options_.inspect + "' in the scene");
        inspector_.Select(o);
    }
    // The first frame-rate window opens here, after loading, so loading time does not drag down
    // the first reading.
    secondStart_ = Clock::now();
    return true;
}

// The configuration and the recording file come first, so a mistake in either ends the start
// before a window appears. The window has to precede the renderer, the fonts and the tool style,
// which need its OpenGL and ImGui contexts. A failure up to the renderer stops the start, while
// missing sound is only logged.
bool DesktopApp::PrepareHost(host::GameOptions& options, std::string& error) {
    if (!ReadDesktopConfig(options.platform, error)) return false;
    // The remote configuration as published with the game, unless one is given.
    if (options.sdk.remoteConfig.empty()) {
        std::string why;
        // An explicit option wins; if the published file is absent too, the option simply stays
        // empty.
        if (auto published = engine::Content::Resolve("config/remote/default.json", why);
            published && std::filesystem::is_regular_file(*published))
            options.sdk.remoteConfig = published->string();
    }
    if (!options_.record.empty() && !recorder_.Open(options_.record, error)) return false;

    WindowSettings ws;
    ws.width = options_.width;
    ws.height = options_.height;
    ws.fullscreen = options_.fullscreen;
    ws.hidden = options_.hidden;
    if (!window_.Open(ws, error)) return false;
    if (!renderer_.Init(error)) {
        error = "cannot set up the renderer: " + error;
        return false;
    }
    LoadFonts();
    StyleTools();
    inspector_.SetOpen(options_.inspector);
    if (!options_.mute) {
        QuietAudioLibraryDiagnostics();
        std::string why;
        if (!sounds_.Open(why)) engine::Log::Info("Sound is off: " + why);
    }
    return true;
}

// Ties the host to the engine: haptics, the three per-frame systems, the conversion from touch to
// world and, if asked for, the bot. The callbacks capture this object, so it must outlive their
// use, which is why the destructor resets the engine and clears the haptics.
void DesktopApp::InstallHost() {
    engine::Engine& e = engine::Engine::Get();
    engine::Platform::SetHaptics(std::make_unique<DesktopHaptics>(
        [this] { return input_.gamepad(); }, [this](const HapticCue& cue) { sounds_.OnCue(cue); }));
    input_.SetRecorder(recorder_.isOpen() ? &recorder_ : nullptr);
    // The engine's system order runs the input after the platform's frame start, so clicks see
    // this frame's touch snapshot.
    e.AddSystem(engine::Phase::FrameStart, "desktop input", [this] { input_.RunFrameStart(); });
    e.AddSystem(engine::Phase::AfterUpdate, "desktop input recording", [this] { input_.RecordStick(); });
    e.AddSystem(engine::Phase::Render, "desktop render", [this] { RenderPhase(); });
    // With no main camera the screen position is passed through unchanged.
    DovrikTouchManager::TouchManager::SetScreenToWorld([](engine::Vec3 screen) {
        const engine::Camera* c = engine::Camera::main();
        return c != nullptr ? c->ScreenToWorldPoint(screen) : screen;
    });
    // Sizes and densities are set once here so that the first frame does not start without them.
    UpdateSurface();
    // Pads already plugged in are announced through made-up "added" events. For this event type
    // SDL puts the device index in the which field, not the instance id, so the loop counter is
    // the right value.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        SDL_Event added{};
        added.type = SDL_CONTROLLERDEVICEADDED;
        added.cdevice.which = i;
        input_.Handle(added);
    }
    if (options_.bot) {
        bot_ = std::make_unique<sim::Autoplayer>();
        // As in the headless runner: the bot gets past the offers that pause play by declining.
        offers_ = std::make_unique<sim::OfferPolicy>(sim::OfferPolicy::Mode::Decline);
        // The player's steering is switched off so that it cannot fight the bot's; SetPaused keeps
        // it off after a pause.
        input_.SetSteeringDisabled(true);
    }
}

// Loads a 16-pixel font for the tools and a 64-pixel one for the game's labels, each from the
// content folder first and then from system paths. Both pointers are filled at the end: a tool
// font that fails to load becomes ImGui's default, and a missing game font becomes the tool font.
void DesktopApp::LoadFonts() {
    namespace fs = std::filesystem;
    ImGuiIO& io = ImGui::GetIO();
    const fs::path content = engine::Content::Root();
    // ImGui keeps the pointer to this table until the font atlas is built, so the table is static
    // and outlives the call. It holds pairs of first and last character, closed by a single 0.
    static const std::array<ImWchar, 17> kRanges{0x0020, 0x00FF, 0x2010, 0x205E, 0x20A0, 0x20CF,
                                                 0x2190, 0x21FF, 0x2600, 0x26FF, 0x2700, 0x27BF,
                                                 0x2B50, 0x2B55, 0x2022, 0x2022, 0};
    std::string tool =
        FirstExisting({content / "fonts" / "tool.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    std::string game =
        FirstExisting({content / "fonts" / "game.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                       "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"});
    UiFonts fonts;
    ImFontConfig config;
    config.OversampleH = 2;
    fonts.tool =
        tool.empty() ? io.Fonts->AddFontDefault() : io.Fonts->AddFontFromFileTTF(tool.c_str(), 16, &config);
    if (fonts.tool == nullptr) fonts.tool = io.Fonts->AddFontDefault();
    if (!game.empty()) {
        ImFontConfig big;
        // The glyphs are already large and mostly drawn smaller, so a single sample each keeps the
        // atlas texture from growing further.
        big.OversampleH = 1;
        big.OversampleV = 1;
        fonts.game = io.Fonts->AddFontFromFileTTF(game.c_str(), 64, &big, kRanges.data());
    }
    if (fonts.game == nullptr) {
        engine::Log::Warning(
            "No game font found (content/fonts/game.ttf or DejaVu Sans Bold): labels use the tool font");
        fonts.game = fonts.tool;
    }
    io.FontDefault = fonts.tool;
    painter_.SetFonts(fonts);
}

// Runs every frame, so a resize or a move to another display reaches the engine, the simulated
// display and the input together.
void DesktopApp::UpdateSurface() {
    window_.DrawableSize(width_, height_);
    ppp_ = window_.PixelsPerPoint();
    engine::Screen::SetSize(width_, height_);
    engine::DisplayMetrics m;
    m.widthPixels = width_;
    m.heightPixels = height_;
    float ddpi = 96, hdpi = 96, vdpi = 96;
    int display = SDL_GetWindowDisplayIndex(window_.sdl());
    // SDL returns 0 on success. Otherwise the density is estimated from the pixel ratio: a ratio
    // of 2 gives 192 dpi and, over the 160 base, a density of 1.2.
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) == 0) {
        m.densityDpi = ddpi;
        m.xdpi = hdpi;
        m.ydpi = vdpi;
    } else {
        m.densityDpi = m.xdpi = m.ydpi = 96.0f * ppp_;
    }
    m.density = m.densityDpi / 160.0f;
    engine::Platform::simulatedDisplay().Set(m);
    input_.SetSurface(width_, height_, ppp_);
}

// Focus events act only when they change focused_, so a repeated event does not pause or resume
// the game twice.
void DesktopApp::OnWindowEvent(const SDL_WindowEvent& w) {
    if (w.windowID != window_.id()) return;
    switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (!focused_) break;
            focused_ = false;
            engine::Application::isFocused = false;
            // Held input is let go before the game is told to pause, because the matching releases
            // will go to another window and never arrive here.
            input_.ReleaseAll();
            engine::Engine::Get().SendApplicationPause(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (focused_) break;
            focused_ = true;
            engine::Application::isFocused = true;
            engine::Engine::Get().SendApplicationPause(false);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            // Closing only sets a flag; Frame sees it after the events are drained and saves
            // before it leaves.
            quit_ = true;
            break;
        default:
            break;
    }
}

void DesktopApp::PollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        // ImGui sees every event, also those kept from the game, since the menu and the inspector
        // depend on them.
        ImGui_ImplSDL2_ProcessEvent(&e);
        // While paused the player's pointer, keys and pad reach the menu only.
        const bool toGame = !paused();
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                OnWindowEvent(e.window);
                input_.Handle(e);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START)
                    pause_.Back();
                else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
                    pause_.ToggleKeyHelp();
                else if (toGame)
                    input_.Handle(e);
                break;
            // Plugging and unplugging is passed on during a pause as well, so the input still
            // knows which pads exist when play resumes.
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
                input_.Handle(e);
                break;
            case SDL_KEYDOWN:
                input_.Handle(e);
                // A held key sends repeats, which would otherwise flip the menu, the help or the
                // inspector over and over.
                if (e.key.repeat != 0) break;
                // The privacy question waits for its answer.
                if (e.key.keysym.sym == SDLK_ESCAPE && !consent_.isOpen()) pause_.Back();
                if (e.key.keysym.sym == SDLK_h) pause_.ToggleKeyHelp();
                if (e.key.keysym.sym == SDLK_F1) inspector_.Toggle();
                if (e.key.keysym.sym == SDLK_F12) SaveScreenshotNow();
                if (e.key.keysym.sym == SDLK_F11) {
                    // SDL's desktop fullscreen value contains the bit of plain fullscreen, so this
                    // test is true in either mode and F11 returns to a window from both.
                    bool full = (SDL_GetWindowFlags(window_.sdl()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                    SDL_SetWindowFullscreen(window_.sdl(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                }
                break;
            default:
                if (toGame) input_.Handle(e);
                break;
        }
    }
}

// Called every frame but acts only when the state changes, so held input is released once, on
// entering the pause. Leaving it gives the steering back to the player unless a bot is running.
void DesktopApp::SetPaused(bool paused) {
    if (paused == wasPaused_) return;
    wasPaused_ = paused;
    if (paused) input_.ReleaseAll();
    input_.SetSteeringDisabled(paused || bot_ != nullptr);
    // The pad drives the menu while it is up, and the game otherwise.
    ImGuiIO& io = ImGui::GetIO();
    if (paused)
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    else
        io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableGamepad;
}

void DesktopApp::DrawPauseMenu() {
    // The drawable size is divided by the pixel ratio, as ImGui lays out in points.
    PauseMenu::Choice choice = pause_.Draw(painter_.fonts().game, static_cast<float>(width_) / ppp_,
                                           static_cast<float>(height_) / ppp_);
    switch (choice) {
        case PauseMenu::Choice::Settings:
            if (game::UIManager* ui = game::UIManager::Instance.get()) ui->SettingsButton();
            break;
        case PauseMenu::Choice::Quit:
            quit_ = true;
            break;
        default:
            break;
    }
}

void DesktopApp::DrawConsentDialog() {
    ConsentDialog::Answer answer = consent_.Draw(painter_.fonts().game, static_cast<float>(width_) / ppp_,
                                                 static_cast<float>(height_) / ppp_);
    // None comes back on each frame without an answer; only a real answer goes on to the service.
    if (answer == ConsentDialog::Answer::None) return;
    auto* consent = Talvik::Core::GetService<Talvik::Privacy::ConsentService>();
    if (consent == nullptr) return;
    // Both decisions at once; the facade hears the change and starts what the answer allows.
    consent->SetAll(answer == ConsentDialog::Answer::Accept ? Talvik::Privacy::ConsentStatus::Granted
                                                            : Talvik::Privacy::ConsentStatus::Denied);
}

// Reached from Frame when the player quits and again from Run after its loop, so the flag makes
// the second call do nothing. The pause message goes out before Save, so that what the game stores
// in response is part of what is written. A failed save is logged and does not hold up the exit.
void DesktopApp::SaveBeforeQuit() {
    if (savedForQuit_ || !game_.store) return;
    savedForQuit_ = true;
    // As a phone app going to the background: the game and its services store what they hold.
    engine::Engine::Get().SendApplicationPause(true);
    if (!engine::PlayerPrefs::Save()) engine::Log::Error("The game could not be saved before quitting");
}

void DesktopApp::SaveScreenshotNow() {
    // The frame after this one is read back; Frame() writes it under the user's pictures.
    capture_ = true;
    pendingScreenshot_ = true;
}

void DesktopApp::FollowApplicationSettings() {
    bool allow = engine::Application::sleepTimeout != engine::Application::kNeverSleep;
    // SDL is called only when the setting has changed, not on every frame.
    if (screensaverAllowed_ != allow) {
        screensaverAllowed_ = allow;
        if (allow)
            SDL_EnableScreenSaver();
        else
            SDL_DisableScreenSaver();
    }
    sounds_.Update();
}

// Runs inside the engine's tick as the Render system. On an undrawn frame it returns at once: no
// ImGui frame has been begun, so there is no draw list to paint on.
void DesktopApp::RenderPhase() {
    if (!drawing_) return;
    auto begin = Clock::now();
    const engine::Camera* camera = engine::Camera::main();
    renderer_.Render(camera, width_, height_, engine::Time::deltaTime());
    // OpenGL queues its work, so without this wait the time below covers issuing the commands
    // rather than carrying them out.
    if (finishEachFrame_) glFinish();
    sceneInTick_ += std::chrono::duration<double>(Clock::now() - begin).count();
    painter_.SetPressed(input_.pressedButton());
    painter_.SetHovered(input_.hoveredButton());
    painter_.Paint(*ImGui::GetBackgroundDrawList(), camera, width_, height_, ppp_, renderer_.textures(),
                   renderer_.placeholderLabels());
    // The counter is compared with the last one heard, so several popups opened in one frame make
    // one sound.
    if (painter_.popupsOpened() != popupsHeard_) {
        popupsHeard_ = painter_.popupsOpened();
        sounds_.Play(Sound::Popup);
    }
    renderInTick_ += std::chrono::duration<double>(Clock::now() - begin).count();
}

void DesktopApp::DrawStick() {
    // The avatar's on-screen stick, however it is held: a drag, the keys, the pad or the bot.
    const game::TouchJoystick* stick = game::TouchJoystick::Instance.get();
    if (stick == nullptr || !stick->held()) return;
    ImDrawList* list = ImGui::GetForegroundDrawList();
    auto points = [this](engine::Vec2 p) {
        // The game counts pixels up from the bottom, ImGui counts points down from the top. With a
        // height of 1440 and a ratio of 2, y = 400 becomes (1440 - 400) / 2 = 520.
        return ImVec2{p.x / ppp_, (static_cast<float>(height_) - p.y) / ppp_};
    };
    const float reach = stick->RadiusPixels();
    ImVec2 base = points(stick->basePosition());
    engine::Vec2 d = stick->knobPosition() - stick->basePosition();
    // The knob may lie beyond the ring; it is drawn on the edge in the same direction, so 150
    // pixels with a reach of 100 become 100.
    if (d.Length() > reach) d = d.Normalized() * reach;
    ImVec2 knob = points(stick->basePosition() + d);
    float r = reach / ppp_;
    list->AddCircleFilled(base, r, IM_COL32(30, 10, 16, 90), 48);
    list->AddCircle(base, r, IM_COL32(242, 200, 110, 200), 48, std::max(2.0f, r * 0.05f));
    list->AddCircleFilled({knob.x, knob.y + r * 0.06f}, r * 0.42f, IM_COL32(20, 5, 10, 110), 36);
    list->AddCircleFilled(knob, r * 0.42f, IM_COL32(255, 236, 205, 235), 36);
    list->AddCircle(knob, r * 0.42f, IM_COL32(200, 150, 70, 255), 36, std::max(1.5f, r * 0.035f));
}

// Runs one frame and returns false only when the game is to quit. The pause state is settled after
// the events and before the clock, so a pause opened by a key already stops this very frame. With
// draw false the engine still ticks, but the ImGui frame, the overlays and the swap are left out.
bool DesktopApp::Frame(double dt, bool draw) {
    PollEvents();
    if (quit_) {
        SaveBeforeQuit();
        return false;
    }
    UpdateSurface();
    SetPaused(paused());
    // A paused game draws its frames with both clocks standing still.
    if (paused()) dt = 0;
    drawing_ = draw;
    if (draw) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        const ImGuiIO& io = ImGui::GetIO();
        // Tells the input when ImGui wants the mouse or the keyboard text, before Update and the
        // tick use this frame's input.
        input_.SetCaptured(io.WantCaptureMouse, io.WantTextInput);
    }
    input_.Update();
    FollowApplicationSettings();

    // The autoplayer steers the coming frame, whose real clock will read this much.
    if (bot_ && !paused()) {
        // The engine's clock moves only in Tick, so the coming frame's time is the present one
        // plus dt.
        const double frameTime = engine::Time::unscaledTime() + dt;
        offers_->BeforeFrame(frameTime);
        bot_->BeforeFrame(frameTime, offers_.get());
    }

    // RenderPhase adds to these during the tick, so they are cleared just before it.
    renderInTick_ = 0;
    sceneInTick_ = 0;
    auto tickBegin = Clock::now();
    engine::Engine::Get().Tick(dt);
    double tickMs = Ms(Clock::now() - tickBegin);
    // The game's frame alone: no interface pass, no read-back, no swap.
    if (!draw) return true;

    auto toolsBegin = Clock::now();
    DrawStick();
    // The inspector shows the previous frame's figures; stats_ is filled in only after the swap.
    inspector_.Draw(stats_);
    DrawAds(engine::AdNet::screen(), painter_.fonts().game, static_cast<float>(width_) / ppp_,
            static_cast<float>(height_) / ppp_, ppp_);
    DrawPauseMenu();
    DrawConsentDialog();
    ImGui::Render();
    glViewport(0, 0, width_, height_);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (finishEachFrame_) glFinish();
    double toolsMs = Ms(Clock::now() - toolsBegin);
    if (capture_) {
        // The picture is read before the swap, as the back buffer's contents are undefined
        // afterwards.
        captured_ = ReadFramebuffer(width_, height_);
        capture_ = false;
        if (pendingScreenshot_) {
            pendingScreenshot_ = false;
            std::string error;
            std::time_t now = std::time(nullptr);
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
            std::string file = std::string("mansion-") + stamp + ".png";
            if (WritePng(file, captured_, error))
                engine::Log::Info("Screenshot written to " + file);
            else
                engine::Log::Error(error);
        }
    }
    window_.Swap();

    stats_.renderMs = renderInTick_ * 1000.0 + toolsMs;
    stats_.sceneMs = sceneInTick_ * 1000.0;
    // Drawing happens inside the tick, so its time is taken off: a tick of 9 ms with 0.004 s of
    // rendering leaves 5 ms. The two timers hold seconds, hence the factor of 1000.
    stats_.updateMs = std::max(0.0, tickMs - renderInTick_ * 1000.0);
    stats_.counts = renderer_.counts();
    ++framesThisSecond_;
    auto now = Clock::now();
    if (now - secondStart_ >= std::chrono::seconds(1)) {
        // Divides by the time that really passed, since the window closes on the first frame after
        // a full second: 61 frames in 1.02 seconds give about 59.8.
        stats_.fps = framesThisSecond_ / std::chrono::duration<double>(now - secondStart_).count();
        framesThisSecond_ = 0;
        secondStart_ = now;
    }
    return true;
}

// Waits until one frame's length after the frame began; a target of 0 or less means 60 a second,
// about 16.7 ms. A frame that took 10 ms sleeps about 5.7 ms and yields through the rest. A late
// frame does not wait, and its delay is not made up later, because each deadline counts from its
// own start.
void DesktopApp::Pace(Clock::time_point frameStart) {
    int fps = engine::Application::targetFrameRate > 0 ? engine::Application::targetFrameRate : 60;
    auto budget = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    auto due = frameStart + budget;
    // Sleep most of the wait and spin the last millisecond: sleeps overshoot by a tick.
    auto now = Clock::now();
    if (due - now > std::chrono::milliseconds(2))
        std::this_thread::sleep_for(due - now - std::chrono::milliseconds(1));
    while (Clock::now() < due) std::this_thread::yield();
}

// Loops until Frame asks to quit or the requested seconds are used up, then saves and writes what
// is still owed. Returns 0, or 2 when the screenshot or the recording cannot be written, with the
// reason in the error.
int DesktopApp::Run(std::string& error) {
    const bool virtualClock = options_.VirtualClock();
    // Where a screenshot run starts drawing [seconds of its clock].
    const double drawFrom =
        virtualClock && options_.seconds ? *options_.seconds - kDrawnFramesAtEnd * kFixedFrame - 1e-9 : 0.0;
    double elapsed = 0;
    auto last = Clock::now();
    bool first = true;
    while (true) {
        auto frameStart = Clock::now();
        // The first frame has no earlier one to measure from, so it takes the fixed step even on
        // the real clock.
        double dt =
            virtualClock || first ? kFixedFrame : std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;
        first = false;
        // Decided before the frame runs, so that its picture can be captured. With a length of 1
        // second, 0.75 elapsed and a step of 0.25, this is the last frame.
        bool lastFrame = options_.seconds && elapsed + dt >= *options_.seconds - 1e-9;
        if (lastFrame && !options_.screenshot.empty()) capture_ = true;
        if (!Frame(dt, elapsed >= drawFrom)) break;
        if (!paused()) {  // the run's time stands still too
            elapsed += dt;
            // A paused frame does not end the run; the test is made again on the next one.
            if (lastFrame) break;
        }
        // The virtual clock does not wait, so such a run goes as fast as the machine allows.
        if (!virtualClock) Pace(frameStart);
    }
    SaveBeforeQuit();
    if (!options_.screenshot.empty() && !WritePng(options_.screenshot, captured_, error)) return 2;
    // Closing here rather than in the destructor lets a failed recording reach the exit code.
    if (recorder_.isOpen() && !recorder_.Close(error)) return 2;
    return 0;
}

}  // namespace desktop
