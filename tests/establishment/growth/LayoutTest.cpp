/*
 * Loads each level layout from content and holds it to the rules the growth code relies on, first
 * by reading its hierarchy and then by buying it out. Both tests run one row per name in kLayouts:
 * StartLayout builds a new scene with managers, avatar and layout, the checks follow, and TearDown
 * clears the engine before the next row. The first test pays nothing, so it sees the content as it
 * stands two frames after loading, with the later tiles still hidden. The second drives payments
 * through PayLevel and game time through Seconds until LevelProgress reports the level complete.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "GrowthScene.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "establishment/Bartender.h"
#include "establishment/LevelProgress.h"
#include "establishment/PurchaseZone.h"

namespace growth_test {
namespace {

using game::TileController;
using game::TileUpgrade;
using game::Upgradable;
using game::Worker;

class LayoutTest : public GrowthScene {
protected:
    // Pays whatever can be paid, as a tireless player with deep pockets would, until nothing
    // is left to pay or the time runs out [seconds of game time].
    double BuyEverything(engine::GameObject& root, double limit) {
        // Each pass pays what is payable, then lets half a second go by so that cash lands, tiles
        // appear and zones open before the next pass looks. A limit of 600 allows at most 1200
        // passes. A pass without a payment is not enough to stop, as a zone's last cash may still
        // be in the air; levelComplete must hold too.
        double t = 0;
        while (t < limit) {
            bool paid = false;
            for (Upgradable* u : root.GetComponentsInChildren<Upgradable>(false)) {
                // The list was taken before this pass paid anything, and a payment can change what
                // is shown, so activity is asked again here.
                if (u->sendAmount <= 0 || !u->gameObject().activeInHierarchy()) continue;
                // A locked zone charges nothing, so paying it would only mark the pass as one that
                // paid.
                if (auto* z = dynamic_cast<TileUpgrade*>(u); z != nullptr && z->isLocked) continue;
                // A worker without this tag is raised through its external upgrader, which turns
                // up in the list in its own right.
                if (dynamic_cast<Worker*>(u) != nullptr && !u->gameObject().CompareTag("Worker")) continue;
                // Topped up before each level, because PayLevel works out its steps from the price
                // and does not look at the cash left.
                player->SetMoney(1'000'000);
                PayLevel(*u);
                paid = true;
            }
            Seconds(0.5);
            t += 0.5;
            if (!paid && root.GetComponent<game::LevelProgress>()->levelComplete) break;
        }
        return t;
    }
};

TEST_F(LayoutTest, EveryLayoutIsAChainOfEightTilesThatBranchesWithWorkersMachinesAndAVipTile) {
    std::set<std::string> identifiers;
    for (const char* name : kLayouts) {
        SCOPED_TRACE(name);
        engine::GameObject* root = StartLayout(name);
        ASSERT_NE(root, nullptr);
        const auto tiles = root->GetComponentsInChildren<TileController>(true);
        EXPECT_GE(tiles.size(), 8u);
        int shown = 0;
        for (const TileController* t : tiles) {
            shown += t->gameObject().activeInHierarchy();
            const engine::Transform* walk = t->transform().Find("WalkPoints");
            ASSERT_NE(walk, nullptr) << t->gameObject().Path();
            EXPECT_GE(walk->childCount(), 2u) << t->gameObject().Path();
        }
        EXPECT_EQ(shown, 1) << "a fresh level shows its first tile only";

        std::map<std::string, int> zonesPerTile;
        int vipTiles = 0, workers = 0, bartenders = 0, machines = 0, external = 0;
        for (Upgradable* u : root->GetComponentsInChildren<Upgradable>(true)) {
            if (auto* z = dynamic_cast<TileUpgrade*>(u)) {
                ASSERT_TRUE(z->tileData) << z->gameObject().Path();
                ASSERT_TRUE(z->targetTransform) << z->gameObject().Path();
                EXPECT_FALSE(z->targetTransform->gameObject().activeSelf()) << "a zone leads to a hidden tile";
                EXPECT_NE(z->targetTransform->gameObject().GetComponent<TileController>(), nullptr);
                // Zones to the same tile share its identifier, so only the first one met registers
                // it and counts its VIP flag. With two zones to one tile the map ends at 2, while
                // the identifier goes into the set once.
                if (++zonesPerTile[z->tileData->tileIdentifier] == 1) {
                    vipTiles += z->tileData->isVipOnThisTile;
                    EXPECT_TRUE(identifiers.insert(z->tileData->tileIdentifier).second) << z->tileData->tileIdentifier;
                }
                continue;
            }
            EXPECT_TRUE(identifiers.insert(u->identifier).second) << "duplicate identifier " << u->identifier;
            if (dynamic_cast<Worker*>(u) == nullptr) {
                // Replaying a stored total is exact when no later level has a smaller fee.
                for (std::size_t i = 1; i < u->upgradeDatas.size(); ++i)
                    EXPECT_GT(u->upgradeDatas[i].UpgradePrice, u->upgradeDatas[i - 1].UpgradePrice) << u->identifier;
            }
            // Tried before Worker, so a bartender needs only two levels and is not held to the
            // three to five asked of other workers.
            if (dynamic_cast<game::Bartender*>(u) != nullptr) {
                ++bartenders;
                EXPECT_GE(static_cast<game::Bartender*>(u)->LevelCount(), 2);
            } else if (auto* w = dynamic_cast<Worker*>(u)) {
                ++workers;
                EXPECT_GE(w->LevelCount(), 3) << u->identifier;
                EXPECT_LE(w->LevelCount(), 5) << u->identifier;
                EXPECT_GE(w->interactionSpots.size(), 2u) << u->identifier;
                for (const auto& level : w->workerData->Levels) {
                    EXPECT_TRUE(level.LevelObject) << u->identifier;
                    EXPECT_FALSE(level.LevelName.empty()) << u->identifier;
                    EXPECT_GE(level.interactionAnimation.length, 2.0f);
                    EXPECT_LE(level.interactionAnimation.length, 4.0f);
                }
                if (w->externalUpgrader) {
                    ++external;
                    // One priced upgrade lies between two levels, so a performer with 4 levels
                    // needs a stage with exactly 3.
                    EXPECT_EQ(w->externalUpgrader->upgradeDatas.size() + 1, w->workerData->Levels.size())
                        << "the stage raises its performer through every level";
                }
            } else if (dynamic_cast<game::MoneySpawner*>(u) != nullptr) {
                ++machines;
            } else {
                EXPECT_EQ(u->gameObject().tag(), "Upgradable") << u->identifier;
            }
        }
        // A purchase zone's paid total shares the store with every other object's.
        for (const game::PurchaseZone* z : root->GetComponentsInChildren<game::PurchaseZone>(true)) {
            EXPECT_FALSE(z->identifier.empty()) << z->gameObject().Path();
            EXPECT_TRUE(identifiers.insert(z->identifier).second) << "duplicate identifier " << z->identifier;
        }
        // Counted while later tiles are hidden: once both zones of a branch have woken, only one
        // of them is left.
        int branches = 0;
        for (const auto& [tile, zones] : zonesPerTile) branches += zones >= 2;
        EXPECT_GE(branches, 1) << "two zones lead to one tile somewhere";
        EXPECT_EQ(vipTiles, 1);
        EXPECT_GE(workers, 2);
        EXPECT_GE(bartenders, 1);
        EXPECT_GE(machines, 2);
        EXPECT_GE(external, 1);
        // Ends the row's scene before StartLayout calls SetUp again. The fixture's own TearDown
        // still runs after the last row.
        TearDown();
    }
}

TEST_F(LayoutTest, BuyingEverythingShowsEveryTileAndOffersTheNextLevel) {
    for (const char* name : kLayouts) {
        SCOPED_TRACE(name);
        engine::GameObject* root = StartLayout(name);
        ASSERT_NE(root, nullptr);
        auto* progress = root->GetComponent<game::LevelProgress>();
        ASSERT_NE(progress, nullptr);
        ASSERT_TRUE(progress->nextLevelButton);
        EXPECT_FALSE(progress->nextLevelButton->activeSelf());
        BuyEverything(*root, 600);
        // Hidden tiles are included in the search, so one that never opened fails here instead of
        // being passed over.
        for (const TileController* t : root->GetComponentsInChildren<TileController>(true))
            EXPECT_TRUE(t->gameObject().activeInHierarchy()) << t->gameObject().Path();
        EXPECT_EQ(progress->CountIncomplete(), 0);
        EXPECT_TRUE(progress->nextLevelButton->activeSelf());
        auto* button = progress->nextLevelButton->GetComponentInChildren<engine::Button>(true);
        ASSERT_NE(button, nullptr);
        // The handler is stored as a target object and a method name, so renaming the method in
        // code without the content would show up here.
        ASSERT_EQ(button->onClick.size(), 1u);
        EXPECT_EQ(button->onClick[0].target.get(), &manager->gameObject());
        EXPECT_EQ(button->onClick[0].method, "OnGameFinished");
        TearDown();
    }
}

}  // namespace
}  // namespace growth_test
