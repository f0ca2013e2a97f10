// The game's level scene in the headless runner: its touch tracker feeds the avatar's
// on-screen stick, and the runner's scripted input and autoplayer steer with a finger on the
// screen, through the tracker, as a player's thumb does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "SimRunner.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedJoystick.h"
#include "player/PlayerController.h"
#include "player/TouchJoystick.h"
#include "player/TouchTracker.h"

namespace {

namespace fs = std::filesystem;
using DovrikTouchManager::TouchInput;
using DovrikTouchManager::TouchManager;
using engine::Vec3;

// Runs the level scene in a headless runner with a temporary folder of its own; the counters start
// at zero and only move once Listen has subscribed.
class Steering : public testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests running side by side apart, and removing the
        // folder first clears what a stopped run with the same name left behind.
        dir_ = fs::temp_directory_path() /
               ("mansion-steering-" + std::to_string(::getpid()) + "-" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The subscriptions go before the runner does, while the tracker they were made on can
        // still exist.
        connections_.clear();
        runner_.reset();
        fs::remove_all(dir_);
    }

    // Overrides the content, store, data folder and quiet settings, and keeps whatever else the
    // caller chose, such as the bot or an input file. A failed start is recorded but doesn't stop
    // the test, because EXPECT lets the function go on to its return.
    sim::SimRunner& Start(sim::SimOptions o) {
        o.contentDir = MANSION_TEST_CONTENT_DIR;
        o.prefsPath = (dir_ / "prefs.db").string();
        o.userDataFolder = dir_.string();
        o.quiet = true;
        runner_ = std::make_unique<sim::SimRunner>(std::move(o));
        std::string error;
        EXPECT_TRUE(runner_->Start(error)) << error;
        return *runner_;
    }
    std::string Script(const std::string& text) const {
        fs::path file = dir_ / "input.json";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is handed out. A second call in one test would overwrite the first script.
        std::ofstream(file) << text;
        return file.string();
    }
    void Seconds(double s) {
        // Adding 0.5 rounds to the nearest frame, so a product just under a whole number doesn't
        // lose one: 0.9 s gives about 54.5, cut to 54 steps.
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) runner_->Step();
    }
    // Counts the tracker's frames of each kind from now on.
    void Listen() {
        TouchManager* tracker = TouchManager::Instance.get();
        // A failed ASSERT leaves only this helper; the calling test carries on with its counters
        // at zero.
        ASSERT_NE(tracker, nullptr) << "the level scene has no touch tracker";
        connections_.emplace_back(tracker->onTouchBegan.Subscribe([this](TouchInput) { ++began_; }));
        connections_.emplace_back(tracker->onTouchMoved.Subscribe([this](TouchInput t) {
            // A resting finger is reported as moved too, so only frames away from the starting
            // point count.
            if (t.ScreenPosition != t.FirstScreenPosition) ++movedAway_;
        }));
        connections_.emplace_back(tracker->onTouchEnded.Subscribe([this](TouchInput) { ++ended_; }));
    }
    static Vec3 Avatar() { return game::PlayerController::Instance->transform().position(); }

    fs::path dir_;
    std::unique_ptr<sim::SimRunner> runner_;
    std::vector<engine::ScopedConnection> connections_;
    int began_ = 0, movedAway_ = 0, ended_ = 0;
};

TEST_F(Steering, TheLevelScenesAvatarIsSteeredByTheStickTheTouchTrackerFeeds) {
    Start({});
    Seconds(0.5);
    ASSERT_TRUE(TouchManager::Instance) << "the level scene has no touch tracker";
    ASSERT_TRUE(game::TouchJoystick::Instance);
    game::PlayerController* player = game::PlayerController::Instance.get();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->joystick.get(), game::TouchJoystick::Instance.get());
    // The cast comes first because the interface part of an object can lie at another address than
    // the object itself.
    EXPECT_EQ(&player->Stick(),
              static_cast<const engine::IVirtualJoystick*>(game::TouchJoystick::Instance.get()));

    // The platform's stick device is not the avatar's input in this scene.
    const Vec3 before = Avatar();
    engine::Platform::simulatedJoystick().Set({0, 1});
    Seconds(1);
    engine::Platform::simulatedJoystick().Release();
    EXPECT_LT(engine::Distance(Avatar(), before), 0.01f);
}

TEST_F(Steering, AScriptedJoystickPositionWalksTheAvatarThroughTheTracker) {
    sim::SimOptions o;
    o.inputFile = Script(R"([{"t": 1.0, "x": 0, "y": 1}, {"t": 1.8, "x": 0, "y": 0}])");
    Start(o);
    Seconds(0.9);
    // Subscribed at frame 54, ahead of the press at 1.0 s, so the single began call is counted.
    Listen();
    const Vec3 before = Avatar();
    Seconds(0.9);  // the stick is held from 1.0 s to 1.8 s
    const Vec3 walked = Avatar() - before;
    EXPECT_EQ(began_, 1);
    // Holding for 0.8 s is about 48 frames, so 30 leaves some slack for the press and the release.
    EXPECT_GT(movedAway_, 30) << "the finger held the knob away from where it came down";
    EXPECT_GT(walked.z, 3.0f) << "up the screen is into the room";
    EXPECT_LT(std::fabs(walked.x), 0.2f * walked.z);
    Seconds(0.5);
    EXPECT_EQ(ended_, 1) << "the release lifted the finger";
    const Vec3 stopped = Avatar();
    Seconds(0.5);
    EXPECT_LT(engine::Distance(Avatar(), stopped), 0.01f);
}

TEST_F(Steering, TheAutoplayerPaysItsWayThroughTheLevelWithAFingerOnTheScreen) {
    sim::SimOptions o;
    o.bot = true;
    Start(o);
    // These 12 frames come first because Listen needs the scene's tracker to exist.
    Seconds(0.2);
    Listen();
    Seconds(40);
    EXPECT_GT(began_, 3);
    // Out of 2400 frames, more than a quarter must have the finger pulled away from where it
    // landed.
    EXPECT_GT(movedAway_, 600);
    ASSERT_NE(runner_->bot(), nullptr);
    EXPECT_GE(runner_->bot()->stats().levelsPaid, 5) << "the bot walked to objects and paid them";
}

}  // namespace
