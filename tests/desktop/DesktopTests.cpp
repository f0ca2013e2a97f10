// The desktop game in a real window (run under xvfb-run; skipped when no display opens).
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Autoplayer.h"
#include "CharacterFigure.h"
#include "DesktopApp.h"
#include "DesktopHaptics.h"
#include "DesktopOptions.h"
#include "InputRecorder.h"
#include "ModelCache.h"
#include "OfferPolicy.h"
#include "PauseMenu.h"
#include "SoundEffects.h"
#include "UiPainter.h"
#include "engine/adnet/AdNet.h"
#include "engine/adnet/AdScreen.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/scene/Content.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiLayout.h"
#include "establishment/Upgradable.h"
#include "player/TouchJoystick.h"
#include "player/TouchTracker.h"
#include "services/sdk/ConsentService.h"
#include "ui/FlyAcross.h"

// Leak checking (sanitizer builds): SDL starts D-Bus, which keeps a connection buffer to the end.
extern "C" const char* __lsan_default_suppressions() {
    // The leak checker finds this function by its plain C name, hence the extern "C". Each
    // suppression ends with a line break.
    return "leak:libdbus-1.so\n";
}

namespace {

namespace fs = std::filesystem;

// Counts clicks and writes down each pause message. Buttons call it by the method's name, so it
// must be described and registered before a button can reach it.
class ClickCounter final : public engine::Component {
    MANSION_COMPONENT(ClickCounter, engine::Component)

public:
    // Makes Hit callable under the text "Hit" that BindCounterTo puts into the button's call.
    static void Describe(engine::ComponentType& t) { t.Method("Hit", &ClickCounter::Hit); }
    void Hit() { ++hits; }
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
    int hits = 0;
    std::vector<bool> pauses;
};

bool DisplayOpens() {
    // Tried once per process and remembered. The video part of SDL is shut down again at once, so
    // the game later opens it by itself.
    static const bool opens = [] {
        if (!desktop::Window::HasDisplay()) return false;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return true;
    }();
    return opens;
}

fs::path TestDir() {
    // The process id and the test's name keep runs side by side apart. It works only inside a
    // running test, since the name comes from the current one.
    fs::path dir = fs::temp_directory_path() /
                   ("mansion-desktop-" + std::to_string(::getpid()) + "-" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Leftovers of an earlier run with the same process id would bring stored preferences into the
    // test.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

desktop::DesktopOptions ShowroomOptions(const fs::path& dir) {
    desktop::DesktopOptions o;
    o.contentDir = std::string(MANSION_TEST_DATA_DIR) + "/content";
    o.scene = "showroom";
    o.prefsPath = (dir / "prefs.db").string();
    o.userDataFolder = dir.string();
    o.mute = true;
    o.consent = "denied";  // answered, so no privacy question waits over the game
    return o;
}

// Distinct colours at 4 bits per channel, and the share of the commonest one.
struct Palette {
    std::size_t distinct = 0;
    double commonest = 0;
};

// Takes four bytes per pixel and ignores the alpha. There must be at least one pixel, as the share
// is divided by their number.
Palette PaletteOf(const std::uint8_t* rgba, int width, int height) {
    std::map<int, int> counts;
    const int n = width * height;
    for (int i = 0; i < n; ++i) {
        const std::uint8_t* p = rgba + static_cast<std::size_t>(i) * 4;
        // Keeps the upper four bits of each channel and packs them into one number: (255, 128, 16)
        // becomes 15, 8 and 1, thus 15 * 256 + 8 * 16 + 1 = 3969. Slight shading therefore does
        // not count as a new colour.
        ++counts[(p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)];
    }
    int top = 0;
    for (const auto& [colour, count] : counts) top = std::max(top, count);
    return {counts.size(), static_cast<double>(top) / n};
}

// Runs the desktop game inside the test, frame by frame, and feeds it input through SDL's own
// event queue. Without a display SetUp skips before a directory is made, which TearDown allows
// for.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!DisplayOpens()) GTEST_SKIP() << "no display can be opened (run under xvfb-run)";
        engine::TypeRegistry::RegisterAll<ClickCounter>();
        dir_ = TestDir();
    }
    void TearDown() override {
        // The game goes first: its preferences database lies in the directory removed next.
        app_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    desktop::DesktopApp& Start(desktop::DesktopOptions o) {
        // The new game is built before the old one is let go. A test that starts several therefore
        // resets app_ beforehand.
        app_ = std::make_unique<desktop::DesktopApp>(std::move(o));
        std::string error;
        EXPECT_TRUE(app_->Start(error)) << error;
        return *app_;
    }
    void Frames(int n) {
        // Each frame advances the game by the same step, so tests count time in frames and do not
        // depend on the machine's speed. A failed ASSERT ends only this loop, not the test that
        // called it.
        for (int i = 0; i < n; ++i) ASSERT_TRUE(app_->Frame(desktop::kFixedFrame));
    }

    // Window points of a screen point (pixels from the bottom left).
    SDL_Point WindowPoint(engine::Vec2 screen) const {
        // Screen points count pixels upwards, window points count points downwards. With 2 pixels
        // per point and a drawable 1440 high, screen (200, 100) becomes window (100, 670).
        float ppp = app_->window().PixelsPerPoint();
        int w = 0, h = 0;
        app_->window().DrawableSize(w, h);
        return {static_cast<int>(screen.x / ppp), static_cast<int>((static_cast<float>(h) - screen.y) / ppp)};
    }
    engine::Vec2 CenterOf(const char* path) const {
        engine::GameObject* o = engine::Engine::Get().Find(path);
        EXPECT_NE(o, nullptr) << path;
        if (o == nullptr) return {};
        engine::UiPlacement p = engine::UiLayout::Place(*o);
        // Corners 0 and 2 lie opposite each other, so their mean is the centre.
        engine::Vec3 c = (p.corners[0] + p.corners[2]) * 0.5f;
        return {c.x, c.y};
    }

    // Only queues the event; the game sees it in its next frame. The window id marks it as meant
    // for this window.
    void Mouse(Uint32 type, SDL_Point p) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = app_->window().id();
            e.motion.x = p.x;
            e.motion.y = p.y;
            // Says that the left button is down during the move, so it is a drag and not mere
            // hovering.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.windowID = app_->window().id();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = p.x;
            e.button.y = p.y;
        }
        SDL_PushEvent(&e);
    }
    // Fills in both the place of the key and its symbol, so it does not matter which of the two
    // the receiver reads.
    void Key(SDL_Scancode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = app_->window().id();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = key;
        e.key.keysym.sym = SDL_GetKeyFromScancode(key);
        SDL_PushEvent(&e);
    }
    // Moves the display's pointer there: the dialogs' toolkit reads where the pointer is from
    // the display, not from events. Waits until it has seen the move.
    void PointAt(SDL_Point p) {
        SDL_WarpMouseInWindow(app_->window().sdl(), p.x, p.y);
        // Up to two seconds of frames. The pointer is sent again after every 20, in case the
        // display dropped the first move.
        for (int i = 0; i < 120; ++i) {
            Frames(1);
            ImVec2 seen = ImGui::GetIO().MousePos;
            // Less than one and a half points off counts as there, which leaves room for rounding.
            if (std::fabs(seen.x - static_cast<float>(p.x)) < 1.5f &&
                std::fabs(seen.y - static_cast<float>(p.y)) < 1.5f)
                return;
            if (i % 20 == 19) SDL_WarpMouseInWindow(app_->window().sdl(), p.x, p.y);
        }
        ADD_FAILURE() << "the pointer never reached " << p.x << ", " << p.y;
    }
    // Down and up are queued together, so one frame sees both. A key that has to be held goes
    // through Key with frames in between.
    void Press(SDL_Keycode key) {
        Key(SDL_GetScancodeFromKey(key), true);
        Key(SDL_GetScancodeFromKey(key), false);
    }
    void Click(SDL_Point p) {
        Mouse(SDL_MOUSEBUTTONDOWN, p);
        // A frame between press and release, so the button is pressed in one frame and let go in a
        // later one.
        Frames(1);
        Mouse(SDL_MOUSEBUTTONUP, p);
        Frames(2);
    }
    // The counter hangs on an object of its own and is appended to the button's calls, so whatever
    // the button did before still happens. The path must name an existing button.
    ClickCounter& BindCounterTo(const char* buttonPath) {
        engine::GameObject* target = engine::GameObject::Create("Counter");
        auto* counter = target->AddComponent<ClickCounter>();
        auto* button = engine::Engine::Get().Find(buttonPath)->GetComponent<engine::Button>();
        engine::ButtonCall call;
        call.target = target;
        call.method = "Hit";
        button->onClick.push_back(call);
        return *counter;
    }

    fs::path dir_;
    std::unique_ptr<desktop::DesktopApp> app_;
};

TEST_F(Desktop, RendersTheSceneWithItsInterfaceIntoAFrameOfManyColours) {
    desktop::DesktopApp& app = Start(ShowroomOptions(dir_));
    Frames(20);
    // Has to be asked for before the frame that is to be captured; the picture is ready when that
    // frame is done.
    app.CaptureNextFrame();
    Frames(1);
    const desktop::Pixels& px = app.lastCapture();
    ASSERT_EQ(px.width, 1280);
    ASSERT_EQ(px.height, 720);
    Palette p = PaletteOf(px.rgba.data(), px.width, px.height);
    EXPECT_GT(p.distinct, 150u);
    // An empty window would be a single colour with a share of 1.0.
    EXPECT_LT(p.commonest, 0.25);
    EXPECT_GT(app.stats().counts.meshes, 20);
    EXPECT_EQ(app.stats().counts.characters, 4);  // avatar, performer, guest in a gown, dancer
    EXPECT_GT(app.stats().counts.particles, 0);

    // The cash label's white text sits in the middle of the dark bar at the top.
    engine::Vec2 amount = CenterOf("HUD/Cash/Amount");
    // The capture starts at the top, the placement counts from the bottom, hence the turned y.
    int x = static_cast<int>(amount.x), y = px.height - static_cast<int>(amount.y);
    int white = 0;
    for (int dy = -20; dy <= 20; ++dy)
        for (int dx = -80; dx <= 80; ++dx) {
            const std::uint8_t* q = &px.rgba[static_cast<std::size_t>(((y + dy) * px.width + x + dx) * 4)];
            // Adds one for each nearly white pixel in a field of 161 by 41 around the label's
            // centre.
            white += q[0] > 230 && q[1] > 230 && q[2] > 230;
        }
    EXPECT_GT(white, 200);
}

// A long screenshot run steps the game on its virtual clock and draws only its closing frames,
// so ten minutes of play take seconds rather than ten minutes of drawing.
TEST_F(Desktop, AScreenshotRunPlaysEveryFrameButDrawsOnlyTheLastOnes) {
    desktop::DesktopOptions o = ShowroomOptions(dir_);
    o.screenshot = (dir_ / "shot.png").string();
    // 4 seconds at 60 frames each are the 240 frames counted below.
    o.seconds = 4.0;
    desktop::DesktopApp& app = Start(o);
    const std::uint64_t framesBefore = engine::Time::frameCount();
    std::string error;
    ASSERT_EQ(app.Run(error), 0) << error;
    EXPECT_EQ(engine::Time::frameCount() - framesBefore, 240u);
    // The clock went through all 240 frames, while the scene was drawn only for the closing ones.
    EXPECT_EQ(app.scene().framesDrawn(), static_cast<std::uint64_t>(desktop::kDrawnFramesAtEnd));
    EXPECT_NEAR(engine::Time::time(), 4.0, 1e-6);
    EXPECT_TRUE(fs::is_regular_file(o.screenshot));
    EXPECT_EQ(app.lastCapture().width, 1280);
}

TEST_F(Desktop, AMouseDragOnTheFloorSteersTheJoystickAndTouchesTheScreen) {
    struct Case {
        int dx, dy;    // window points, y down
        float sx, sy;  // the stick's expected direction
    };
    // Window y grows downwards and the stick's y upwards, so a drag by -150 expects +1. The
    // diagonal drag has equal parts, each 1 / sqrt(2) = 0.707, because the full deflection has
    // length 1.
    const Case cases[] = {
        {150, 0, 1, 0}, {-150, 0, -1, 0}, {0, -150, 0, 1}, {0, 150, 0, -1}, {110, -110, 0.707f, 0.707f}};
    Start(ShowroomOptions(dir_));
    Frames(3);
    const SDL_Point start{640, 560};  // the floor in front of the avatar
    for (const Case& c : cases) {
        Mouse(SDL_MOUSEBUTTONDOWN, start);
        Frames(1);
        ASSERT_EQ(engine::Platform::touchScreen().touchCount(), 1);
        EXPECT_EQ(engine::Platform::touchScreen().GetTouch(0).phase, engine::TouchPhase::Began);
        // Touches count from the bottom: 560 points down in a window 720 high is 160 up.
        EXPECT_FLOAT_EQ(engine::Platform::touchScreen().GetTouch(0).position.y, 720.0f - 560.0f);
        // Two moves, so the finger travels as a drag does instead of jumping straight to its end.
        Mouse(SDL_MOUSEMOTION, {start.x + c.dx / 2, start.y + c.dy / 2});
        Mouse(SDL_MOUSEMOTION, {start.x + c.dx, start.y + c.dy});
        Frames(2);
        const game::TouchJoystick* stick = game::TouchJoystick::Instance.get();
        ASSERT_NE(stick, nullptr);
        engine::Vec2 v = stick->value();
        EXPECT_NEAR(v.x, c.sx, 0.02f) << c.dx << "," << c.dy;
        EXPECT_NEAR(v.y, c.sy, 0.02f) << c.dx << "," << c.dy;
        EXPECT_TRUE(stick->held());
        EXPECT_FALSE(engine::Platform::joystick().IsHeld()) << "the stick device is not what steers";
        Mouse(SDL_MOUSEBUTTONUP, {start.x + c.dx, start.y + c.dy});
        Frames(2);
        // Let go, the stick must be at rest for the game and the touch gone from the screen, or
        // the next case would begin with two fingers.
        EXPECT_FALSE(stick->IsHeld());
        EXPECT_FALSE(stick->held());
        EXPECT_EQ(engine::Platform::touchScreen().touchCount(), 0);
    }
}

TEST_F(Desktop, ClickingAButtonRunsItsBoundOperationOnceAndOnlyForARealClick) {
    Start(ShowroomOptions(dir_));
    Frames(3);
    ClickCounter& counter = BindCounterTo("HUD/Boost");
    SDL_Point boost = WindowPoint(CenterOf("HUD/Boost"));

    Click(boost);
    EXPECT_EQ(counter.hits, 1);
    EXPECT_FALSE(game::TouchJoystick::Instance->held()) << "a press on a button is no floor drag";

    // Pressed on the button but let go elsewhere: no click.
    Mouse(SDL_MOUSEBUTTONDOWN, boost);
    Frames(1);
    // Makes sure that the press did land on the button; otherwise the missing click below would
    // prove nothing.
    EXPECT_NE(app_->input().pressedButton(), nullptr);
    Mouse(SDL_MOUSEMOTION, {640, 400});
    Mouse(SDL_MOUSEBUTTONUP, {640, 400});
    Frames(2);
    // Pressed on the floor and let go over the button: a drag, not a click.
    Mouse(SDL_MOUSEBUTTONDOWN, {640, 400});
    Frames(1);
    Mouse(SDL_MOUSEMOTION, boost);
    Mouse(SDL_MOUSEBUTTONUP, boost);
    Frames(2);
    // Still the one hit of the first click: a click needs both the press and the release on the
    // button.
    EXPECT_EQ(counter.hits, 1);
}

TEST_F(Desktop, LosingAndRegainingFocusPausesAndResumesEveryComponent) {
    Start(ShowroomOptions(dir_));
    Frames(2);
    ClickCounter& spy = BindCounterTo("HUD/Boost");
    auto focus = [this](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = app_->window().id();
        e.window.event = event;
        SDL_PushEvent(&e);
        Frames(1);
    };
    focus(SDL_WINDOWEVENT_FOCUS_GAINED);  // whatever the display did to the window so far
    // Forgets what the display caused while the window opened, so the record starts from a focused
    // game.
    spy.pauses.clear();
    // Focus is lost twice in a row. The second loss must not be reported again, which the last
    // line of the test checks.
    for (Uint8 event : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED})
        focus(event);
    // Other windows on the same display may take the focus too (tests run side by side), so
    // the record is checked for its shape: pause first, never twice the same, resumed at the end.
    ASSERT_GE(spy.pauses.size(), 2u);
    EXPECT_TRUE(spy.pauses.front());
    EXPECT_FALSE(spy.pauses.back());
    for (std::size_t i = 1; i < spy.pauses.size(); ++i) EXPECT_NE(spy.pauses[i], spy.pauses[i - 1]);
}

TEST_F(Desktop, TheScreenStaysAwakeExactlyWhileTheGameAsksForIt) {
    Start(ShowroomOptions(dir_));
    // The setting is shared by the whole process, so its old value is put back at the end.
    const int keep = engine::Application::sleepTimeout;
    engine::Application::sleepTimeout = engine::Application::kNeverSleep;
    Frames(1);
    // SDL's screen saver switched off means that the screen stays awake.
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    engine::Application::sleepTimeout = 0;  // the system's own setting
    Frames(1);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    engine::Application::sleepTimeout = keep;
}

TEST_F(Desktop, ARecordedSessionIsAReplayScriptOfStickChangesAndClicks) {
    desktop::DesktopOptions o = ShowroomOptions(dir_);
    o.record = (dir_ / "session.json").string();
    Start(o);
    Frames(3);
    SDL_Point boost = WindowPoint(CenterOf("HUD/Boost"));
    Mouse(SDL_MOUSEBUTTONDOWN, {640, 560});
    Frames(1);
    Mouse(SDL_MOUSEMOTION, {900, 560});
    Frames(5);  // held: one entry, not five
    Mouse(SDL_MOUSEBUTTONUP, {900, 560});
    Frames(2);
    Click(boost);
    // Ending the game finishes the recording; only then is the file read.
    app_.reset();

    std::ifstream in(o.record);
    // Reading without exceptions: a broken text gives a value that is no list, which the next line
    // reports.
    auto script = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(script.is_array()) << "not a JSON list";
    // The three entries are the stick pushed over, the stick back at rest and the click. The
    // drag's frames without a change add nothing.
    ASSERT_EQ(script.size(), 3u) << script.dump();
    // The drag went 260 points to the right, far enough for full deflection.
    EXPECT_NEAR(script[0]["x"].get<double>(), 1.0, 1e-3);
    EXPECT_NEAR(script[0]["y"].get<double>(), 0.0, 1e-3);
    EXPECT_EQ(script[1]["x"].get<double>(), 0.0);
    EXPECT_EQ(script[2]["click"], "HUD/Boost");
    EXPECT_LT(script[0]["t"].get<double>(), script[1]["t"].get<double>());
    EXPECT_LT(script[1]["t"].get<double>(), script[2]["t"].get<double>());
}

// The game's own first level, as the player meets it.
class DesktopLevel : public Desktop {
protected:
    void SetUp() override {
        Desktop::SetUp();
        // The skip in the base class returns only from that function, so it has to be asked for
        // here; otherwise the level would be started without a display.
        if (IsSkipped()) return;
        desktop::DesktopOptions o = ShowroomOptions(dir_);
        o.contentDir = MANSION_TEST_CONTENT_DIR;
        o.scene = "level";
        Start(o);
    }
    // Runs frames until `path` is active, at most `seconds` of game time.
    bool WaitForActive(const char* path, double seconds) {
        // Looks before each frame, so nothing is run when the object is there already. It also
        // gives up when the game ends itself.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (engine::Engine::Get().Find(path) != nullptr) return true;
            if (!app_->Frame(desktop::kFixedFrame)) return false;
        }
        // One more look for an object that appeared in the very last frame.
        return engine::Engine::Get().Find(path) != nullptr;
    }
};

TEST_F(DesktopLevel, AScriptedDragOnTheFloorWalksTheAvatarThatWay) {
    Frames(30);
    engine::GameObject* avatar = engine::Engine::Get().Find("Player");
    ASSERT_NE(avatar, nullptr);
    engine::Vec3 before = avatar->transform().position();
    // Up the screen is forward, into the room.
    const SDL_Point start{640, 600};
    Mouse(SDL_MOUSEBUTTONDOWN, start);
    Frames(1);
    // 120 points up the window, which is the smaller y there.
    Mouse(SDL_MOUSEMOTION, {start.x, start.y - 120});
    Frames(90);
    Mouse(SDL_MOUSEBUTTONUP, {start.x, start.y - 120});
    Frames(1);
    engine::Vec3 moved = avatar->transform().position() - before;
    EXPECT_GT(moved.z, 1.0f) << "moved " << moved.x << ", " << moved.z;
    // Measured against the way forward, so the limit holds at any walking speed: 2 units ahead
    // allow at most 0.6 to the side.
    EXPECT_LT(std::fabs(moved.x), 0.3f * moved.z);
}

TEST_F(DesktopLevel, TheSettingsButtonOpensThePanelWhereTheSoundToggleIsStored) {
    ASSERT_TRUE(WaitForActive("HUD/GamePlayPanel/SettingsButton", 10)) << "the play screen never showed";
    Frames(2);
    Click(WindowPoint(CenterOf("HUD/GamePlayPanel/SettingsButton")));
    ASSERT_TRUE(WaitForActive("HUD/SettingsPanel/Window/SoundOn", 1)) << "the settings panel did not open";
    Frames(30);  // let it finish opening
    // The toggle has not been used yet, so the fallback value 1 stands for sound being on.
    ASSERT_EQ(engine::PlayerPrefs::GetInt("Sound", 1), 1);
    Click(WindowPoint(CenterOf("HUD/SettingsPanel/Window/SoundOn")));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Sound", 1), 0);
    EXPECT_TRUE(engine::Application::audioPause);
    ASSERT_TRUE(WaitForActive("HUD/SettingsPanel/Window/SoundOff", 1));
    Click(WindowPoint(CenterOf("HUD/SettingsPanel/Window/SoundOff")));
    // The fallback is now 0, so only a value that was really stored can give 1.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Sound", 0), 1);
    EXPECT_FALSE(engine::Application::audioPause);
}

// Esc stops the game's clocks and opens the pause menu; the key help lists the keys; "Save
// and quit" ends the game with the store written through to its database file (not only to
// its write-ahead log), so the cash of the moment survives whatever happens to the process.
TEST_F(DesktopLevel, EscPausesTheGameAndQuittingFromTheMenuSavesTheStore) {
    ASSERT_TRUE(WaitForActive("HUD/GamePlayPanel", 10));
    Frames(120);  // an income tick or two
    Press(SDLK_ESCAPE);
    Frames(2);
    ASSERT_TRUE(app_->pauseMenu().isOpen());
    // Both clocks are noted, because waits that run on real time would otherwise go on behind the
    // menu.
    const double gameTime = engine::Time::time(), realTime = engine::Time::unscaledTime();
    Frames(90);
    EXPECT_EQ(engine::Time::time(), gameTime) << "the game clock runs while paused";
    EXPECT_EQ(engine::Time::unscaledTime(), realTime) << "the real clock runs while paused";

    Press(SDLK_h);
    Frames(2);
    EXPECT_TRUE(app_->pauseMenu().showsKeyHelp());
    // While the keys are shown, only one button is left on the menu.
    ASSERT_EQ(app_->pauseMenu().buttons().size(), 1u);
    EXPECT_GE(desktop::KeyHelpLines().size(), 10u);
    Press(SDLK_ESCAPE);  // back to the menu
    Frames(2);
    EXPECT_FALSE(app_->pauseMenu().showsKeyHelp());
    ASSERT_TRUE(app_->pauseMenu().isOpen());

    const auto& buttons = app_->pauseMenu().buttons();
    auto quit = std::find_if(buttons.begin(), buttons.end(),
                             [](const auto& b) { return b.label == "Save and quit"; });
    // Its box is read from the menu as laid out in the last frame, so the click lands wherever the
    // button is now.
    ASSERT_NE(quit, buttons.end());
    SDL_Point at{static_cast<int>((quit->minX + quit->maxX) / 2),
                 static_cast<int>((quit->minY + quit->maxY) / 2)};
    // Read while the game is paused, so no income can change it before the quit.
    std::int32_t money = engine::PlayerPrefs::GetInt("Money", -1);
    ASSERT_GT(money, 0);
    // The menu takes the pointer's place from the display, so a click event alone would not hit
    // the button.
    PointAt(at);
    Mouse(SDL_MOUSEBUTTONDOWN, at);
    Frames(1);
    Mouse(SDL_MOUSEBUTTONUP, at);
    bool running = true;
    // Frame returns false when the game wants to end. Frames would count that as a failure, so the
    // steps are run by hand here.
    for (int i = 0; i < 5 && running; ++i) running = app_->Frame(desktop::kFixedFrame);
    EXPECT_FALSE(running) << "the game did not quit";

    // The database file alone, as a crash right now would leave it.
    fs::copy_file(dir_ / "prefs.db", dir_ / "copy.db");
    // Opens the copy, which has no log beside it. A value still waiting in the log would not be
    // found here.
    engine::SqlitePreferenceStore copy;
    ASSERT_TRUE(copy.Open((dir_ / "copy.db").string()));
    EXPECT_EQ(copy.GetInt("Money", -1), money);
}

// The desktop bot plays on past the offers as the headless runner's does: it declines them
// with the runner's policy instead of standing before the first free-level popup.
TEST_F(Desktop, TheBotAnswersTheOffersAndKeepsPlayingTheLevel) {
    desktop::DesktopOptions o = ShowroomOptions(dir_);
    o.contentDir = MANSION_TEST_CONTENT_DIR;
    o.scene = "level";
    o.bot = true;
    o.screenshot = (dir_ / "bot.png").string();
    // Four minutes of game time, played on the virtual clock and drawn only at the end.
    o.seconds = 240.0;
    desktop::DesktopApp& app = Start(o);
    std::string error;
    ASSERT_EQ(app.Run(error), 0) << error;
    ASSERT_NE(app.offers(), nullptr);
    const sim::OfferPolicy::Stats& answered = app.offers()->stats();
    // Either answer will do, since what matters is that the bot did not leave an offer open.
    EXPECT_GE(answered.continued + answered.declined, 1) << "no offer was answered";
    EXPECT_GE(app.bot()->stats().levelsPaid, 8) << "the bot stopped paying";
    engine::GameObject* popup = engine::Engine::Get().Find("HUD/GirlPopup");
    // A popup that was never shown or is hidden again counts as answered.
    EXPECT_TRUE(popup == nullptr || !popup->activeInHierarchy())
        << "left standing before the free-level offer";
}

// The publisher layer starts in the desktop game as in the headless runner, once the privacy
// question is answered: by --consent, or by the player in the dialog of the first run. Then a
// banner shows and the ad impressions are recorded.
TEST_F(Desktop, OnceConsentIsGivenTheGameShowsABannerAndRecordsImpressions) {
    struct Case {
        const char* consent;  // --consent; empty: the dialog asks
        bool dialog;
    };
    for (const Case c : {Case{"granted", false}, Case{"", true}}) {
        SCOPED_TRACE(c.dialog ? "answered in the dialog" : "--consent granted");
        app_.reset();
        // Each case has a directory of its own, so the answer given in one is not found stored by
        // the other.
        fs::path dir = dir_ / (c.dialog ? "dialog" : "flag");
        fs::create_directories(dir);
        desktop::DesktopOptions o = ShowroomOptions(dir);
        o.contentDir = MANSION_TEST_CONTENT_DIR;
        o.scene = "level";
        o.consent = c.consent;
        o.bot = true;  // as the runner's ads scenario: the bot plays, declining the offers
        o.eventsFile = (dir / "events.jsonl").string();
        Start(o);
        Frames(2);
        ASSERT_EQ(app_->consentDialog().isOpen(), c.dialog);
        if (c.dialog) {
            // The game has to wait for the answer, not merely cover itself with the question.
            EXPECT_TRUE(app_->paused()) << "the game runs on behind the privacy question";
            const auto& buttons = app_->consentDialog().buttons();
            auto accept = std::find_if(buttons.begin(), buttons.end(),
                                       [](const auto& b) { return b.label == "Accept"; });
            ASSERT_NE(accept, buttons.end());
            SDL_Point at{static_cast<int>((accept->minX + accept->maxX) / 2),
                         static_cast<int>((accept->minY + accept->maxY) / 2)};
            PointAt(at);
            Mouse(SDL_MOUSEBUTTONDOWN, at);
            Frames(1);
            Mouse(SDL_MOUSEBUTTONUP, at);
            Frames(2);
            ASSERT_FALSE(app_->consentDialog().isOpen()) << "the answer was not taken";
            // The fallback -1 tells an answer that was not stored from a refusal.
            EXPECT_EQ(engine::PlayerPrefs::GetInt(Talvik::Privacy::ConsentService::kAnalyticsKey, -1), 1);
        }
        // The layer's start-up waits on real-time timeouts: run the game's frames undrawn.
        bool banner = false;
        // At most 150 seconds of 60 frames each, ending as soon as a banner is up.
        for (int i = 0; i < 60 * 150 && !banner; ++i) {
            // The false leaves out the drawing; the game itself is stepped as usual.
            ASSERT_TRUE(app_->Frame(desktop::kFixedFrame, false));
            banner = engine::AdNet::screen().Banner() != nullptr;
        }
        EXPECT_TRUE(banner) << "no banner within 150 s";
        // Five more seconds with the banner showing, so that its impression can be recorded before
        // the file is read.
        for (int i = 0; i < 60 * 5; ++i) ASSERT_TRUE(app_->Frame(desktop::kFixedFrame, false));
        app_->CaptureNextFrame();
        Frames(1);
        std::ifstream events(o.eventsFile);
        std::stringstream text;
        text << events.rdbuf();
        EXPECT_NE(text.str().find("ad_impression"), std::string::npos) << "no impression recorded";
    }
}

// The play screen fits every window shape: at 16:9, 4:3, 21:9 and 9:16 every button of the
// HUD (the play screen's, the settings panel's and every popup's, shown or not) and every
// popup window lies inside the window. Flying rewards cross the screen from edge to edge, so
// only their height is checked.
TEST_F(Desktop, EveryHudButtonAndPopupLiesInsideTheWindowAtEveryAspect) {
    struct Case {
        const char* name;
        int width, height;
    };
    for (const Case c :
         {Case{"16:9", 1280, 720}, Case{"4:3", 960, 720}, Case{"21:9", 1680, 720}, Case{"9:16", 405, 720}}) {
        SCOPED_TRACE(c.name);
        // The window's size is set when the game starts, so each shape needs a new game, and the
        // old one has to be gone first.
        app_.reset();
        desktop::DesktopOptions o = ShowroomOptions(dir_);
        o.contentDir = MANSION_TEST_CONTENT_DIR;
        o.scene = "level";
        o.width = c.width;
        o.height = c.height;
        Start(o);
        Frames(30);
        app_->CaptureNextFrame();
        Frames(1);
        // Makes sure that the display granted the size asked for; otherwise the bounds below would
        // be measured against the wrong window.
        ASSERT_EQ(app_->lastCapture().width, c.width);
        ASSERT_EQ(app_->lastCapture().height, c.height);
        int checked = 0;
        for (const auto& object : engine::Engine::Get().Objects()) {
            const engine::GameObject& g = *object;
            const std::string path = g.Path();
            // True for a path that does not begin with "HUD/", as the search looks at position 0
            // only.
            if (path.rfind("HUD/", 0) != 0) continue;
            const bool window = path.ends_with("Popup/Window") || path.ends_with("Panel/Window");
            // Inactive objects stay in, since the list holds them too. That way popups are
            // measured without opening them.
            if (g.GetComponent<engine::Button>() == nullptr && !window) continue;
            const bool flies = g.GetComponent<game::FlyAcross>() != nullptr;
            engine::UiPlacement p = engine::UiLayout::Place(g);
            for (const engine::Vec3& q : p.corners) {
                if (!flies) {
                    // Half a pixel of room on each side for rounding.
                    EXPECT_GE(q.x, -0.5f) << path;
                    EXPECT_LE(q.x, static_cast<float>(c.width) + 0.5f) << path;
                }
                EXPECT_GE(q.y, -0.5f) << path;
                EXPECT_LE(q.y, static_cast<float>(c.height) + 0.5f) << path;
            }
            ++checked;
        }
        // Keeps the loop from passing with little or nothing to look at, for instance after the
        // HUD was renamed.
        EXPECT_GT(checked, 25) << "the HUD's buttons were not found";
    }
}

// Every way of steering on the desktop is a finger that the game's touch tracker follows.
TEST_F(DesktopLevel, TheKeysAndAGamepadStickSteerTheAvatarThroughTheTouchTracker) {
    ASSERT_TRUE(WaitForActive("HUD/GamePlayPanel", 10)) << "the play screen never showed";
    Frames(10);
    DovrikTouchManager::TouchManager* tracker = DovrikTouchManager::TouchManager::Instance.get();
    ASSERT_NE(tracker, nullptr);
    int heldAway = 0;
    // The subscription lasts as long as this object. It is declared after the counter that it
    // changes and is therefore ended before the counter goes.
    engine::ScopedConnection listening =
        tracker->onTouchMoved.Subscribe([&](DovrikTouchManager::TouchInput t) {
            // Counts only moves in which the finger is away from where it first touched, that is,
            // a stick really pushed over.
            if (t.ScreenPosition != t.FirstScreenPosition) ++heldAway;
        });
    engine::GameObject* avatar = engine::Engine::Get().Find("Player");
    ASSERT_NE(avatar, nullptr);

    engine::Vec3 before = avatar->transform().position();
    Key(SDL_SCANCODE_W, true);
    Frames(60);
    Key(SDL_SCANCODE_W, false);
    Frames(2);
    engine::Vec3 moved = avatar->transform().position() - before;
    EXPECT_GT(moved.z, 1.0f) << "W walks into the room; moved " << moved.x << ", " << moved.z;
    // 60 frames were run with the key down; the few allowed to fall short cover the start of the
    // touch.
    EXPECT_GT(heldAway, 50) << "the keys held a finger on the stick";
    engine::Vec3 stopped = avatar->transform().position();
    Frames(20);
    EXPECT_LT(engine::Distance(avatar->transform().position(), stopped), 0.01f) << "released, it stops";

    // A gamepad made by SDL itself, so the test needs no device. A negative index means that SDL
    // could not make one.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    // Lets the game take in the message that a device has appeared before it is asked about it.
    Frames(2);
    EXPECT_TRUE(app_->input().hasGamepad());
    heldAway = 0;
    before = avatar->transform().position();
    // Nearly the lowest value an axis can have, so the stick is fully to the left.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32767);
    Frames(60);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    Frames(2);
    moved = avatar->transform().position() - before;
    EXPECT_LT(moved.x, -1.0f) << "the stick to the left walks left; moved " << moved.x << ", " << moved.z;
    EXPECT_GT(heldAway, 50) << "the pad held a finger on the stick";
    // Closed first and detached after, with two more frames so the game notices that the pad is
    // gone.
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    Frames(2);
}

// Pixels of a kind in the square of `half` pixels around a screen point (bottom-left origin).
int CountAround(const desktop::Pixels& px, engine::Vec3 at, int half, bool (*kind)(const std::uint8_t*)) {
    // Turns the y over, as the picture's rows start at the top. The square is cut off at the
    // picture's edges, so a point near the border simply has fewer pixels to count.
    const int cx = static_cast<int>(at.x), cy = px.height - static_cast<int>(at.y);
    int n = 0;
    for (int y = std::max(cy - half, 0); y < std::min(cy + half, px.height); ++y)
        for (int x = std::max(cx - half, 0); x < std::min(cx + half, px.width); ++x)
            n += kind(&px.rgba[static_cast<std::size_t>((y * px.width + x) * 4)]);
    return n;
}
// Strong red, a good deal of green and little blue: (255, 200, 80) counts, while white fails on
// its blue.
bool Golden(const std::uint8_t* p) {
    return p[0] > 235 && p[1] > 175 && p[2] < 150;
}
// Blue must be strong and clearly above the green: (180, 120, 255) counts. White fails because its
// blue is not 30 above its green.
bool Violet(const std::uint8_t* p) {
    return p[2] > 215 && p[2] > p[1] + 30 && p[0] > 120;
}

TEST_F(DesktopLevel, ALevelUpBurstsInGoldAndAFreeUpgradeSparklesInViolet) {
    ASSERT_TRUE(WaitForActive("HUD/GamePlayPanel", 10)) << "the play screen never showed";
    Frames(10);
    // Into the hall, where the camera looks down on the first pieces of furniture.
    Key(SDL_SCANCODE_W, true);
    Frames(50);
    Key(SDL_SCANCODE_W, false);
    // Lets the walk come to rest. The counts before and after look at the same screen point, so
    // the view must not move in between.
    Frames(90);
    struct Case {
        const char* object;
        bool free;
        bool (*kind)(const std::uint8_t*);
        const char* what;
    };
    const Case cases[] = {{"Level1/Hall/CoatStand", false, Golden, "a paid level-up"},
                          {"Level1/Hall/CornerBooth", true, Violet, "a free upgrade"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject* o = engine::Engine::Get().Find(c.object);
        ASSERT_NE(o, nullptr);
        auto* u = o->GetComponent<game::Upgradable>();
        ASSERT_NE(u, nullptr);
        const engine::Camera* camera = engine::Camera::main();
        ASSERT_NE(camera, nullptr);
        // A point 1.2 units above the object's base, turned into screen pixels before anything is
        // set off.
        const engine::Vec3 at =
            camera->WorldToScreenPoint(o->transform().position() + engine::Vec3{0, 1.2f, 0});
        app_->CaptureNextFrame();
        Frames(1);
        // Furniture and lamps may have such colours too, so only the increase over this count is
        // judged.
        const int before = CountAround(app_->lastCapture(), at, 90, c.kind);
        const std::int32_t level = u->upgradeLevel;
        if (c.free) {
            u->FreeUpgrade();
        } else {
            // Each call pays a part of the price, so it is repeated until the level changes. The
            // limit of 100 ends the loop if it never does.
            for (int step = 0; step < 100 && u->upgradeLevel == level; ++step) u->PayFee();
        }
        // About a third of a second, while the particles are still in the air.
        Frames(18);
        app_->CaptureNextFrame();
        Frames(1);
        EXPECT_GT(app_->stats().counts.particles, 30);
        const int after = CountAround(app_->lastCapture(), at, 90, c.kind);
        // The square holds up to 180 by 180 = 32400 pixels; 40 more of the right colour are enough
        // to count as an effect.
        EXPECT_GT(after, before + 40)
            << "around (" << at.x << ", " << at.y << "): " << before << " before, " << after << " after";
        Frames(120);  // the effects die away; a lock ornament has opened by now
        // Looked at only after the effects, since the new level need not show at once when a lock
        // has to open first.
        EXPECT_GT(u->upgradeLevel, level);
    }
}

TEST(DesktopFigures, AWalkingFigureSwingsItsLegsAndAStandingOneKeepsThemTogether) {
    // Builds one figure for the given stride and returns where its two feet are. The phase is the
    // same each time, so only the stride can make a difference.
    auto feet = [](float stride) {
        std::vector<desktop::FigurePart> parts;
        desktop::FigurePose pose;
        pose.stride = stride;
        pose.phase = engine::kPi / 2;  // legs furthest apart
        desktop::BuildFigure(engine::Matrix4::Identity(), 1, desktop::FigureLook::ForCharacter({1, 1, 1}, 7),
                             pose, parts);
        // The first two parts are the legs; a leg's lowest point is its foot.
        return std::pair{parts[0].model.MultiplyPoint3x4({0, -1, 0}),
                         parts[1].model.MultiplyPoint3x4({0, -1, 0})};
    };
    auto [left, right] = feet(0);
    // With stride 0 the phase has no effect, although it is the one that spreads the legs
    // furthest.
    EXPECT_NEAR(left.z, right.z, 1e-4f);
    EXPECT_NEAR(left.y, 0, 0.02f) << "feet on the floor";
    auto [leftWalking, rightWalking] = feet(1);
    EXPECT_GT(std::fabs(leftWalking.z - rightWalking.z), 0.2f);
    // A negative product means opposite signs, so the body's centre lies between the feet.
    EXPECT_LT(leftWalking.z * rightWalking.z, 0) << "one foot forward, one back";
}

TEST(DesktopOptions, BadFlagsAreOneLineErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  // empty: accepted
    };
    // The last part of each case is a piece that the message must contain. A size of 10x10 has the
    // right form and is still refused, with the same message as a size of the wrong form.
    const Case cases[] = {
        {{"--screenshot", "a.png", "--seconds", "2", "--bot"}, ""},
        {{"--size", "800x600", "--record", "r.json", "--mute"}, ""},
        {{"--screenshot", "shot.jpg"}, "ending in .png"},
        {{"--seconds", "0"}, "--seconds: expects a number of seconds > 0, got '0'"},
        {{"--size", "800"}, "--size: expects WIDTHxHEIGHT"},
        {{"--size", "10x10"}, "--size: expects WIDTHxHEIGHT"},
        {{"--seed", "-1"}, "--seed: expects a whole number"},
        {{"--record"}, "--record needs a value"},
        {{"--consent", "granted", "--remote-config", "r.json"}, ""},
        {{"--consent", "maybe"}, "expects granted, denied or undecided"},
        {{"--window"}, "not expected: --window"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto parsed = desktop::ParseDesktopOptions(c.args, error);
        if (*c.error == '\0') {
            EXPECT_TRUE(parsed.has_value()) << error;
        } else {
            EXPECT_FALSE(parsed.has_value()) << c.args[0];
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            // The message must hold no line break, since the program prints it as a single line.
            EXPECT_EQ(error.find('\n'), std::string::npos);
        }
    }
    std::string error;
    // With a screenshot and no length given, the run lasts 3 seconds.
    EXPECT_EQ(desktop::ParseDesktopOptions({"--screenshot", "a.png"}, error)->seconds, 3.0);
}

struct RunResult {
    int code;
    std::string err;
};

// Runs the built program through the shell and hands back its exit code and what it wrote to the
// error stream. The env text comes after the leak checker's own settings, so a further "env" there
// adds to them and does not replace them.
RunResult RunBinary(const std::string& env, const std::string& args, const fs::path& dir, bool mute = true) {
    fs::path err = dir / "stderr.txt";
    std::string cmd =
        "env LSAN_OPTIONS=print_suppressions=0:suppressions=" + std::string(MANSION_TEST_DATA_DIR) +
        "/lsan.supp " + env + " " + MANSION_DESKTOP_BINARY + (mute ? " --mute" : "") + " --prefs " +
        (dir / "prefs.db").string() + " --data " + dir.string() + " " + args + " >/dev/null 2>" +
        err.string();
    int status = std::system(cmd.c_str());
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    // A program ended by a signal gives -1, which matches neither the 0 nor the 2 that the tests
    // expect.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

TEST(DesktopProgram, WithoutADisplayItSaysSoInOneLineAndExitsWithTwo) {
    fs::path dir = TestDir();
    // Takes away each variable that could lead SDL to a display, so the result is the same on a
    // desktop and under xvfb-run.
    RunResult r = RunBinary("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--seconds 1", dir);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// A screenshot was written at the end of the run; a path it cannot go to is refused first.
TEST(DesktopProgram, AnUnusableOutputPathIsOneLineBeforeAnyWindowOpens) {
    fs::path dir = TestDir();
    // The folders in between do not exist, so the file cannot be created there.
    const std::string shot = (dir / "no" / "such" / "shot.png").string();
    RunResult r =
        RunBinary("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--screenshot " + shot, dir);
    EXPECT_EQ(r.code, 2);
    // The display is taken away as well. That this message comes and not the one about the display
    // shows that the path is checked first.
    EXPECT_NE(r.err.find("mansion: --screenshot: cannot write '" + shot + "'"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    fs::remove_all(dir);
}

TEST(DesktopProgram, WritesAScreenshotOfTheSceneAndReportsAMissingSceneInOneLine) {
    if (!DisplayOpens()) GTEST_SKIP() << "no display can be opened (run under xvfb-run)";
    fs::path dir = TestDir();
    std::string content = std::string("--content ") + MANSION_TEST_DATA_DIR + "/content ";
    fs::path shot = dir / "shot.png";
    RunResult ok =
        RunBinary("", content + "--scene showroom --screenshot " + shot.string() + " --seconds 0.5", dir);
    ASSERT_EQ(ok.code, 0) << ok.err;
    int w = 0, h = 0, channels = 0;
    // Asks for four channels whatever the file holds, because PaletteOf steps through the pixels
    // four bytes at a time.
    std::uint8_t* pixels = stbi_load(shot.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    Palette p = PaletteOf(pixels, w, h);
    stbi_image_free(pixels);
    EXPECT_EQ(w, 1280);
    EXPECT_GT(p.distinct, 150u);
    EXPECT_LT(p.commonest, 0.25);

    RunResult missing = RunBinary("", content + "--scene no_such_scene --screenshot " + shot.string(), dir);
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("no_such_scene"), std::string::npos) << missing.err;
    // Exactly one line break in the whole output, so nothing else was printed beside the message.
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
}

TEST(DesktopProgram, OnADriverWithoutOpenGL33ItSaysSoInOneLineAndExitsWithTwo) {
    if (!DisplayOpens()) GTEST_SKIP() << "no display can be opened (run under xvfb-run)";
    fs::path dir = TestDir();
    // Mesa can be told to offer less than it has; other drivers ignore the variable.
    RunResult r = RunBinary(
        "env MESA_GL_VERSION_OVERRIDE=3.1",
        std::string("--content ") + MANSION_TEST_DATA_DIR + "/content --scene showroom --seconds 0.2", dir);
    // A driver that ignores the variable runs the scene normally. That is no failure of the game,
    // so the test is skipped.
    if (r.code == 0) GTEST_SKIP() << "this OpenGL driver cannot be limited to 3.1";
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("OpenGL 3.3"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// The audio library's own complaints (eight lines without a sound card) stay off the
// terminal; the game says once that sound is off and plays on.
TEST(DesktopProgram, WithoutAnAudioDeviceItSaysSoInOneLineAndPlaysOn) {
    if (!DisplayOpens()) GTEST_SKIP() << "no display can be opened (run under xvfb-run)";
    fs::path dir = TestDir();
    // Names a sound device that does not exist. The last argument leaves out --mute, since a muted
    // run would give the sound no reason to complain.
    RunResult r = RunBinary("env SDL_AUDIODRIVER=alsa AUDIODEV=mansion_no_such_device",
                            std::string("--content ") + MANSION_TEST_DATA_DIR +
                                "/content --scene showroom --hidden --seconds 0.3",
                            dir, false);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
    std::istringstream lines(r.err);
    int sound = 0;
    // Other lines may appear as well; only the one about the sound is counted, and it has to come
    // once.
    for (std::string line; std::getline(lines, line);)
        sound += line.find("Sound is off") != std::string::npos;
    EXPECT_EQ(sound, 1) << r.err;
}

TEST(DesktopRecording, WritesOnlyChangesOfTheStickAndStartsFromRest) {
    fs::path dir = TestDir();
    desktop::InputRecorder r;
    std::string error;
    ASSERT_TRUE(r.Open((dir / "r.json").string(), error)) << error;
    // A stick at rest at the beginning is no change, so nothing is written for 0.1. The repeated
    // value at 0.3 is left out too, while the return to rest at 0.4 is written.
    r.Joystick(0.1, {0, 0});
    r.Joystick(0.2, {0.5f, 0});
    r.Joystick(0.3, {0.5f, 0});
    r.Joystick(0.4, {0, 0});
    r.Click(0.5, "Canvas/Settings");
    ASSERT_TRUE(r.Close(error)) << error;
    std::ifstream in(dir / "r.json");
    auto script = nlohmann::json::parse(in);
    EXPECT_EQ(script,
              nlohmann::json::parse(R"([{"t": 0.2, "x": 0.5, "y": 0.0}, {"t": 0.4, "x": 0.0, "y": 0.0},
                                                 {"t": 0.5, "click": "Canvas/Settings"}])"));
    // The folder does not exist. Opening must fail at once and name the path, instead of losing
    // the recording at the end.
    EXPECT_FALSE(desktop::InputRecorder().Open((dir / "missing" / "r.json").string(), error));
    EXPECT_NE(error.find("missing/r.json"), std::string::npos);
}

TEST(DesktopSounds, PickupsPaymentsAndLevelUpsSoundEvenWithVibrationOff) {
    std::vector<engine::HapticType> heard;
    // The first function yields no gamepad, the second collects the cues that would sound.
    desktop::DesktopHaptics haptics([] { return nullptr; },
                                    [&](const desktop::HapticCue& c) { heard.push_back(c.type); });
    haptics.SetActive(false);
    haptics.Play(engine::HapticType::MediumImpact);
    haptics.Play(engine::HapticType::LightImpact);
    haptics.Play(engine::HapticType::HeavyImpact);
    ASSERT_EQ(heard.size(), 3u);
    // Switching the vibration off silences the rumble only; all three cues were still heard above.
    EXPECT_EQ(haptics.rumbles(), 0u);
    const std::pair<engine::HapticType, desktop::Sound> map[] = {
        {engine::HapticType::MediumImpact, desktop::Sound::Pickup},
        {engine::HapticType::LightImpact, desktop::Sound::Payment},
        {engine::HapticType::HeavyImpact, desktop::Sound::LevelUp},
    };
    for (const auto& [type, expected] : map) {
        desktop::Sound s{};
        // SoundFor returns whether there is a sound for the cue and writes it to its last
        // argument.
        ASSERT_TRUE(desktop::SoundEffects::SoundFor({desktop::HapticCue::Kind::OneShot, type, 1}, s));
        EXPECT_EQ(s, expected);
    }
}

// Every effect has its sample file in the content, short enough not to drag behind what it
// marks; the mixer opens them all, and a sound without its file is silent, never a crash.
TEST(DesktopSounds, EverySoundHasAShortSampleFileThatTheMixerPlays) {
    fs::path dir = TestDir();
    engine::Content::SetRoot(MANSION_TEST_CONTENT_DIR);
    // Count stands behind the last sound and serves as their number, so a newly added sound is
    // checked without changing this test.
    for (int i = 0; i < static_cast<int>(desktop::Sound::Count); ++i) {
        std::string file = (fs::path(MANSION_TEST_CONTENT_DIR) /
                            desktop::SoundEffects::FileOf(static_cast<desktop::Sound>(i)))
                               .string();
        SDL_AudioSpec spec{};
        Uint8* data = nullptr;
        Uint32 bytes = 0;
        ASSERT_NE(SDL_LoadWAV(file.c_str(), &spec, &data, &bytes), nullptr) << file << ": " << SDL_GetError();
        // Bytes divided by bytes per second: 22050 bytes at 44100 samples per second, one channel
        // and 16 bits are 22050 / (44100 * 1 * 2) = 0.25 seconds.
        double seconds =
            static_cast<double>(bytes) / (spec.freq * spec.channels * (SDL_AUDIO_BITSIZE(spec.format) / 8));
        SDL_FreeWAV(data);
        // The lower limit catches a file that opens but holds next to no sound.
        EXPECT_GT(seconds, 0.02) << file;
        EXPECT_LT(seconds, 1.0) << file;
    }
    // The dummy driver stands in for a sound card: the mixer opens and every sample loads.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        // Lives in its own block, so this mixer is closed before the second one opens with other
        // content.
        desktop::SoundEffects sounds;
        std::string why;
        ASSERT_TRUE(sounds.Open(why)) << why;
        for (int i = 0; i < static_cast<int>(desktop::Sound::Count); ++i)
            EXPECT_TRUE(sounds.loaded(static_cast<desktop::Sound>(i))) << i;
        sounds.Play(desktop::Sound::Popup);
        EXPECT_EQ(sounds.played(), 1u);
    }
    // Content without sounds: the mixer still opens, the effects are silent.
    engine::Content::SetRoot(dir);
    {
        desktop::SoundEffects sounds;
        std::string why;
        // Absent files are no reason for Open to fail; only a mixer that cannot start would be.
        ASSERT_TRUE(sounds.Open(why)) << why;
        EXPECT_FALSE(sounds.loaded(desktop::Sound::Pickup));
        sounds.Play(desktop::Sound::Pickup);
        // Play counts only sounds that were really started, so a silent one leaves the count at 0.
        EXPECT_EQ(sounds.played(), 0u);
    }
    ::unsetenv("SDL_AUDIODRIVER");
    fs::remove_all(dir);
}

TEST(DesktopPopups, OpeningGrowsFromSmallAndClearClosingShrinksToNothing) {
    using desktop::UiPainter;
    // The second argument runs from 0 at the start of the animation to 1 at its end.
    EXPECT_LT(UiPainter::PopupEffect("Open", 0).scale, 0.7f);
    EXPECT_EQ(UiPainter::PopupEffect("Open", 0).alpha, 0.0f);
    // Past the full size at 0.6 and back to exactly 1 at the end, so an open popup rests at its
    // true size.
    EXPECT_GT(UiPainter::PopupEffect("Open", 0.6f).scale, 1.0f) << "the pop overshoots";
    EXPECT_NEAR(UiPainter::PopupEffect("Open", 1).scale, 1.0f, 1e-5f);
    EXPECT_EQ(UiPainter::PopupEffect("Closing", 1).alpha, 0.0f);
    EXPECT_LT(UiPainter::PopupEffect("Closing", 1).scale, 1.0f);
    // In any other stage than opening or closing the time has no effect, shown here at 0.3.
    EXPECT_EQ(UiPainter::PopupEffect("Idle", 0.3f).scale, 1.0f);
    EXPECT_EQ(UiPainter::PopupEffect("Idle", 0.3f).alpha, 1.0f);
}

// The unlock popup's portrait has no picture in the content: each performer gets a card of
// its own colour with a symbol for what they do, never a blank white box.
TEST(DesktopPopups, AnImageWithoutAPictureShowsACardOfItsOwn) {
    using desktop::UiPainter;
    // Adds up the differences of red, green and blue and leaves the alpha out. 0.05 in total is
    // enough to count as another colour.
    auto differ = [](ImVec4 a, ImVec4 b) {
        return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) > 0.05f;
    };
    UiPainter::Card violinist = UiPainter::PlaceholderCard("workers/parlour_lounge_violinist_2");
    UiPainter::Card singer = UiPainter::PlaceholderCard("workers/penthouse_cocktail_bar_lounge_singer_1");
    EXPECT_TRUE(differ(violinist.color, singer.color));
    // The same name gives the same colour again, so a performer keeps the card from one popup to
    // the next.
    EXPECT_FALSE(
        differ(violinist.color, UiPainter::PlaceholderCard("workers/parlour_lounge_violinist_2").color));
    // The symbol follows from the kind of performer in the name: both are musicians, yet each has
    // a sign of its own.
    EXPECT_EQ(violinist.symbol, "\u266B");
    EXPECT_EQ(singer.symbol, "\u266A");
    EXPECT_EQ(UiPainter::PlaceholderCard("emoji/heart_eyes").symbol,
              UiPainter::EmojiGlyph("emoji/heart_eyes")->text);
    // A name that tells nothing about what is shown gets a coloured card without a symbol.
    EXPECT_EQ(UiPainter::PlaceholderCard("frame").symbol, "");
    for (const char* name : {"a", "workers/x_1", "frame"}) {
        ImVec4 c = UiPainter::PlaceholderCard(name).color;
        // Checks the strongest channel, since one bright channel alone could already make the
        // white text hard to read.
        EXPECT_LT(std::max({c.x, c.y, c.z}), 0.7f) << name << ": too light for the white text under it";
    }
}

}  // namespace
