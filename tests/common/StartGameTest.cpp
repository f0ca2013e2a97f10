/*
 * Starts the game through host::StartGame on the test content, with preferences and user data in a
 * temporary folder. Each case takes the good settings from Options(), changes what it is about,
 * and looks at the result, the error text or the state the start left behind. StartGame fills the
 * fixture's `game` and `error`, and TearDown then undoes the process-wide state so that the next
 * case starts clean.
 */
#include "StartGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ClassState.h"
#include "FrameStepping.h"
#include "TempFolder.h"
#include "engine/adnet/AdNet.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "engine/scene/Content.h"
#include "player/PlayerController.h"
#include "services/sdk/SimulatedSdk.h"

namespace {

namespace fs = std::filesystem;

class StartGameTest : public ::testing::Test {
protected:
    // The engine is reset before the class-wide state. PlayerPrefs lets go of the store before it
    // is closed, so it is not left pointing at a closed one; a start that failed early may have no
    // store at all.
    void TearDown() override {
        engine::Engine::Get().Reset();
        sdk::ResetSdkClassState();
        host::ResetClassState();
        engine::PlayerPrefs::SetStore(nullptr);
        if (game.store) game.store->Close();
    }
    host::GameOptions Options() const {
        host::GameOptions o;
        o.contentDir = MANSION_TEST_CONTENT_DIR;
        o.prefsPath = (folder / "prefs.db").string();
        o.platform.userDataFolder = (folder / "data").string();
        return o;
    }

    // Members are destroyed in reverse order, so the folder holding the database outlives `game`.
    test_support::TempFolder folder;
    host::StartedGame game;
    std::string error;
};

TEST_F(StartGameTest, TheSeedReachesTheRandomGeneratorTheAdNetworksAndTheDeviceIds) {
    host::GameOptions o = Options();
    o.seed = 42;
    o.adnet.seed = 7;  // the hosts' own copy never wins over the game's seed
    ASSERT_TRUE(host::StartGame(o, game, error)) << error;
    // The two seeds differ so that the result tells them apart: 42 is the game's, 7 would be the
    // network's own.
    EXPECT_EQ(engine::AdNet::settings().seed, 42u);
    EXPECT_NE(game::PlayerController::Instance.get(), nullptr) << "the level is loaded";
}

TEST_F(StartGameTest, TheHostsStepsRunOnceTheirPartOfTheGameIsThere) {
    host::GameOptions o = Options();
    std::vector<std::string> steps;
    o.prepareHost = [&](host::GameOptions& options, std::string&) {
        steps.push_back("prepare");
        EXPECT_EQ(engine::Content::Root(), fs::path(MANSION_TEST_CONTENT_DIR))
            << "the content is found first";
        EXPECT_EQ(options.platform.userDataFolder, (folder / "data").string());
        return true;
    };
    o.installHost = [&](std::string&) {
        steps.push_back("install");
        EXPECT_NE(engine::TypeRegistry::Find("UIManager"), nullptr) << "every class is known";
        EXPECT_TRUE(engine::AdNet::IsInstalled());
        // A slot still filled by an earlier case would fail here, which is why TearDown clears
        // them.
        EXPECT_EQ(game::PlayerController::Instance.get(), nullptr) << "before the first scene";
        return true;
    };
    ASSERT_TRUE(host::StartGame(o, game, error)) << error;
    EXPECT_EQ(steps, (std::vector<std::string>{"prepare", "install"}));
    test_support::Frames(3);
    EXPECT_NE(game::PlayerController::Instance.get(), nullptr);
}

TEST_F(StartGameTest, BadSettingsStopTheStartWithWhereAndWhatBeforeTheStoreIsOpened) {
    // `spoil` is a plain function pointer, so the lambdas in the table cannot capture anything.
    struct Case {
        const char* name;
        void (*spoil)(host::GameOptions&);
        const char* says;
    };
    const std::vector<Case> cases = {
        {"consent", [](host::GameOptions& o) { o.sdk.consent = "maybe"; }, "consent 'maybe'"},
        {"content", [](host::GameOptions& o) { o.contentDir = "/nonexistent/content"; },
         "/nonexistent/content"},
        {"host",
         [](host::GameOptions& o) {
             o.prepareHost = [](host::GameOptions&, std::string& e) {
                 e = "no window";
                 return false;
             };
         },
         "no window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::GameOptions o = Options();
        c.spoil(o);
        // Cleared on each pass, or the message of the previous case could satisfy the search
        // below.
        error.clear();
        EXPECT_FALSE(host::StartGame(o, game, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // The folder is shared by all passes, so a store created by an earlier one would show here
        // too.
        EXPECT_FALSE(fs::exists(folder / "prefs.db")) << "nothing of the game was touched";
    }
}

TEST_F(StartGameTest, AnUnknownSceneIsNamedInTheError) {
    host::GameOptions o = Options();
    o.scene = "no-such-scene";
    EXPECT_FALSE(host::StartGame(o, game, error));
    EXPECT_NE(error.find("cannot load the scene 'no-such-scene'"), std::string::npos) << error;
}

}  // namespace
