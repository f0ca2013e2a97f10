/*
 * Checks that the settings and progress values pass straight through to PlayerPrefs and that one
 * manager at a time holds Instance. The fixture backs PlayerPrefs with an in-memory store that
 * outlives an engine reset, so a test can drop the scene and read the values back through a new
 * manager.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/DataManager.h"

namespace {

using engine::Engine;
using engine::PlayerPrefs;
using game::DataManager;

class DataManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        PlayerPrefs::SetStore(&store_);
    }
    // The store is a member of the fixture, so PlayerPrefs must let go of it before the fixture is
    // destroyed. The engine is reset first, while the store is still attached.
    void TearDown() override {
        Engine::Get().Reset();
        PlayerPrefs::SetStore(nullptr);
    }
    // The new component claims Instance during AddComponent if the place is free; no frame has to
    // run first.
    DataManager* Make() { return engine::GameObject::Create("Data")->AddComponent<DataManager>(); }
    engine::MemoryPreferenceStore store_;
};

TEST_F(DataManagerTest, FreshInstallReadsTheDefaults) {
    DataManager* d = Make();
    EXPECT_TRUE(d->Sound());
    EXPECT_TRUE(d->Vibration());
    EXPECT_EQ(d->Level(), 0);
    EXPECT_EQ(d->Coin(), 0);
    EXPECT_EQ(d->Diamond(), 0);
    EXPECT_EQ(DataManager::PopupCounter(), 0);
    EXPECT_FALSE(DataManager::isRatingShown());
    EXPECT_FALSE(PlayerPrefs::HasKey("Sound")) << "reading a default writes nothing";
}

TEST_F(DataManagerTest, BoolsAreStoredAsOneOrZeroAndOnlyOneReadsTrue) {
    DataManager* d = Make();
    d->SetSound(false);
    // The odd default of -5 tells a stored 0 apart from a missing key.
    EXPECT_EQ(PlayerPrefs::GetInt("Sound", -5), 0);
    EXPECT_FALSE(d->Sound());
    d->SetSound(true);
    EXPECT_EQ(PlayerPrefs::GetInt("Sound", -5), 1);

    // Reading compares with 1 rather than testing for nonzero, so 2 and -1 count as false.
    for (int stored : {2, -1, 0}) {
        PlayerPrefs::SetInt("Vibration", stored);
        EXPECT_FALSE(d->Vibration()) << stored;
        PlayerPrefs::SetInt("isRatingShown", stored);
        EXPECT_FALSE(DataManager::isRatingShown()) << stored;
    }
}

TEST_F(DataManagerTest, ValuesGoStraightToTheStoreAndOutliveTheComponent) {
    Make()->SetLevel(7);
    DataManager::SetPopupCounter(3);
    Engine::Get().Reset();  // a new scene, a new manager
    DataManager* d = Make();
    EXPECT_EQ(d->Level(), 7);
    EXPECT_EQ(DataManager::PopupCounter(), 3);
}

TEST_F(DataManagerTest, ClassWideValuesWorkBeforeAnyManagerWakes) {
    ASSERT_FALSE(DataManager::Instance);
    DataManager::SetIsRatingShown(true);
    EXPECT_TRUE(DataManager::isRatingShown());
    EXPECT_EQ(PlayerPrefs::GetInt("isRatingShown"), 1);
}

TEST_F(DataManagerTest, ASecondManagerRemovesItselfButNotItsObject) {
    DataManager* first = Make();
    engine::GameObject* other = engine::GameObject::Create("Other");
    DataManager* second = other->AddComponent<DataManager>();
    EXPECT_EQ(DataManager::Instance.get(), first);
    // Removal is deferred: the second component goes during this tick, and its pointer is invalid
    // afterwards.
    Engine::Get().Tick(1.0 / 60);
    EXPECT_EQ(other->GetComponent<DataManager>(), nullptr);
    EXPECT_NE(Engine::Get().Find("Other"), nullptr);
    (void)second;
}

TEST_F(DataManagerTest, ADestroyedInstanceCountsAsAbsent) {
    DataManager* first = Make();
    engine::Destroy(&first->gameObject());
    // After the tick the reference to the first manager reads as empty, so the next one takes the
    // place instead of removing itself.
    Engine::Get().Tick(1.0 / 60);
    DataManager* second = Make();
    EXPECT_EQ(DataManager::Instance.get(), second);
}

}  // namespace
