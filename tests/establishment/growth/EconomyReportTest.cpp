/*
 * Plays a tiny two-room level while an economy report watches, then checks what the report
 * recorded and the page it renders. The report gathers its data by being ticked after each frame,
 * so game time in these tests passes through Run once the report exists. Purchases are made with
 * the avatar's cash, and the unlock and the level's completion follow from them. The same report
 * outlives a rebuild of the scene, so entries from the reloaded game are appended to the earlier
 * ones.
 */
#include <gtest/gtest.h>

#include "EconomyReport.h"
#include "GrowthScene.h"
#include "engine/core/Time.h"
#include "establishment/LevelProgress.h"

namespace growth_test {
namespace {

using game::TileUpgrade;

class EconomyReportTest : public GrowthScene {
protected:
    // A layout of two tiles on the level root: a hall with one object and a zone to a hidden
    // bar with another.
    void Build() {
        engine::GameObject* layout = level;
        auto* progress = layout->AddComponent<game::LevelProgress>();
        progress->levelName = "The Test Rooms";
        engine::GameObject* next = Inactive("NextLevel", &layout->transform());
        engine::GameObject::Create("Button", &next->transform())->AddComponent<engine::Button>();
        progress->nextLevelButton = next;
        // The bar is made before the hall because the hall's zone needs its transform as the
        // target to reveal.
        engine::GameObject* bar = Inactive("Bar", &layout->transform());
        bar->AddComponent<game::TileController>();
        Furniture("test_bar_stool", {50}, &bar->transform());
        engine::GameObject* hall = Inactive("Hall", &layout->transform());
        hall->AddComponent<game::TileController>();
        Furniture("test_hall_lamp", {40}, &hall->transform());
        engine::GameObject* z = Inactive("Zone", &hall->transform());
        auto* zone = z->AddComponent<TileUpgrade>();
        auto data = std::make_shared<game::TileData>();
        data->tileIdentifier = "test_bar";
        data->tilePrice = 100;
        zone->tileData.SetAsset(data);
        zone->targetTransform = &bar->transform();
        zone->upgradeZonePosition = game::UpgradeZonePosition::Right;
        // The zone is switched on only after its tile data and target are set, and the hall last,
        // so nothing in the hall is live while half configured.
        z->SetActive(true);
        hall->SetActive(true);
    }
    // Counts sixty frames to the second and ticks after each one, so the report sees the state
    // that frame left behind.
    void Run(sim::EconomyReport& report, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            Frames(1);
            report.Tick();
        }
    }
    void BuyAll(sim::EconomyReport& report) {
        player->SetMoney(10000);
        // Each round searches again, since a purchase can bring new things to buy: the lamp opens
        // the zone, the zone reveals the bar, and the bar holds the stool. Locked zones are
        // skipped until a later round.
        for (int round = 0; round < 4; ++round) {
            for (auto* u : engine::Engine::Get().FindObjectsOfType<game::Upgradable>()) {
                auto* z = dynamic_cast<TileUpgrade*>(u);
                if (z == nullptr || !z->isLocked) PayLevel(*u);
            }
            Run(report, 1.5);
        }
    }
};

TEST_F(EconomyReportTest, RecordsSamplesUnlocksAndTheLevelsCompletionAndRestoredUnlocksAfterAReload) {
    Managers();
    Build();
    sim::EconomyReport report(1.0);
    // Two seconds without a purchase, so the unlock's time can be told from the start of play.
    Run(report, 2);
    BuyAll(report);
    Run(report, 1);
    ASSERT_EQ(report.unlocks().size(), 1u);
    const auto& unlock = report.unlocks()[0];
    EXPECT_EQ(unlock.tile, "Bar");
    EXPECT_EQ(unlock.identifier, "test_bar");
    EXPECT_EQ(unlock.level, "The Test Rooms");
    EXPECT_EQ(unlock.price, 100);
    EXPECT_FALSE(unlock.restored);
    EXPECT_GT(unlock.time, 2.0);
    // One entry for the level's start and one for its completion. Completion cannot precede the
    // unlock, because the stool stands behind the zone.
    ASSERT_EQ(report.levels().size(), 2u);
    EXPECT_FALSE(report.levels()[0].completed);
    EXPECT_TRUE(report.levels()[1].completed);
    EXPECT_GE(report.levels()[1].time, unlock.time);
    const double end = engine::Time::time();
    EXPECT_NEAR(static_cast<double>(report.samples().size()), end, 1.5) << "one sample a second";
    EXPECT_EQ(report.samples().back().income, player->Revenue());

    // The unlock now comes from the store instead of a payment, and the report has to mark it as
    // restored.
    Rebuild([&] { Build(); });
    Run(report, 1);
    ASSERT_EQ(report.unlocks().size(), 2u);
    EXPECT_TRUE(report.unlocks()[1].restored);
    EXPECT_EQ(report.levels().size(), 4u) << "the reloaded level starts and is complete again";

    const std::string html = report.Html();
    // Searching backwards from position 0 can match only at the very start, so this tests what the
    // page begins with.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    std::size_t charts = 0;
    for (std::size_t at = html.find("<svg"); at != std::string::npos; at = html.find("<svg", at + 1)) ++charts;
    EXPECT_EQ(charts, 2u);
    EXPECT_NE(html.find("<td>Bar</td>"), std::string::npos);
    EXPECT_NE(html.find("Bar (restored)"), std::string::npos);
    EXPECT_NE(html.find("The Test Rooms complete"), std::string::npos);
    // The check covers the whole text, so even a namespace address on the charts would fail it.
    EXPECT_EQ(html.find("http"), std::string::npos) << "the page loads nothing";
}

}  // namespace
}  // namespace growth_test
