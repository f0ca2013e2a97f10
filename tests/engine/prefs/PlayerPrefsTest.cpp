/*
 * Checks that the static PlayerPrefs calls go to the store last passed to SetStore, or to one
 * process-wide memory store when that is null. The fallback outlives a single test, so the fixture
 * empties it after each one, and a value left by one test cannot answer in the next.
 */
#include <gtest/gtest.h>

#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PlayerPrefs.h"

namespace {

using engine::PlayerPrefs;

class PlayerPrefsTest : public testing::Test {
protected:
    void TearDown() override {
        // Detaching comes first so that DeleteAll wipes the fallback, not a store local to the
        // test body.
        PlayerPrefs::SetStore(nullptr);
        PlayerPrefs::DeleteAll();
    }
};

TEST_F(PlayerPrefsTest, WithoutAStoreTheProcessWideMemoryStoreAnswers) {
    PlayerPrefs::SetStore(nullptr);
    EXPECT_EQ(PlayerPrefs::GetInt("Level", 1), 1);
    PlayerPrefs::SetInt("Level", 5);
    PlayerPrefs::SetFloat("DoubleTime", 30.0f);
    EXPECT_TRUE(PlayerPrefs::EndFrame());
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 5);
    EXPECT_EQ(PlayerPrefs::GetFloat("DoubleTime"), 30.0f);
}

TEST_F(PlayerPrefsTest, CallsGoToTheStoreThatIsSetAndBackToTheFallbackAfterwards) {
    PlayerPrefs::SetStore(nullptr);
    PlayerPrefs::SetString("Owner", "fallback");

    engine::MemoryPreferenceStore game;
    PlayerPrefs::SetStore(&game);
    EXPECT_FALSE(PlayerPrefs::HasKey("Owner"));
    PlayerPrefs::SetString("Owner", "game");
    PlayerPrefs::SetInt("Money", 3000);
    PlayerPrefs::DeleteKey("Money");
    EXPECT_EQ(game.GetString("Owner"), "game");
    EXPECT_FALSE(game.HasKey("Money"));

    PlayerPrefs::SetStore(nullptr);
    EXPECT_EQ(PlayerPrefs::GetString("Owner"), "fallback");
}

}  // namespace
