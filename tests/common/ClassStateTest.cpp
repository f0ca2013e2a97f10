/*
 * Checks that host::ResetClassState puts class-wide state back to its start values. The case plays
 * a short scene, then runs one table of marks three times: each mark first leaves a change, then
 * must show that change, and after the reset must look fresh. Each entry tests its own fields, so
 * a failure names the state that was missed.
 */
#include "ClassState.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameplayFixture.h"
#include "customers/AIController.h"
#include "customers/AISpawner.h"
#include "establishment/TileUpgrade.h"
#include "game/Avatar.h"
#include "game/GameScreen.h"
#include "game/Port.h"
#include "game/ScreenState.h"
#include "money/Collectable.h"

namespace {

using game::Port;

// A played scene leaves its marks in class-wide state; after ResetClassState the next case (or
// the next process's first scene) starts from what a fresh process has.
class ClassStateTest : public gameplay_test::GameplayFixture {};

TEST_F(ClassStateTest, EverythingAPlayedSceneLeftClassWideIsBackAtItsStartValues) {
    Managers();
    Avatar();
    Frames(2);
    // Both objects exist so that the class-wide references have real components to point at. The
    // bar is switched on, while the VIP stays inactive.
    engine::GameObject* bar = Inactive("GoldBar");
    auto* item = bar->AddComponent<game::Collectable>();
    bar->SetActive(true);
    engine::GameObject* vip = Inactive("Vip");
    auto* customer = vip->AddComponent<game::AIController>();

    // `leave` may be empty where the managers, the avatar and the two frames have already made the
    // change; `fresh` must still answer false before the reset.
    struct Mark {
        std::string name;
        std::function<void()> leave;
        std::function<bool()> fresh;
    };
    const std::vector<Mark> marks = {
        {"the popup gate", [] { game::ScreenState::isPopupActive = game::ScreenState::isPopupClosed = true; },
         [] { return !game::ScreenState::isPopupActive && !game::ScreenState::isPopupClosed; }},
        // The cash rain's claim closes the flying reward, so it comes first.
        {"the cash rain", [this] { ui->OnFlyingRewardMoneyTossRewarded(); },
         [] { return game::ScreenState::cashRainTimer == 0; }},
        {"the flying reward", [] { game::ScreenState::isFlyingRewardActive = true; },
         [] { return !game::ScreenState::isFlyingRewardActive; }},
        {"the rebake countdown", [] { game::GameManager::UpdateNavMeshRequest(); },
         [] { return game::GameManager::navMeshBakeTimer == game::GameManager::kNoRebakePending; }},
        {"the rebake count", [] { game::GameManager::rebakeCount = 7; },
         [] { return game::GameManager::rebakeCount == 0; }},
        {"the tile unlocks", [] { game::TileUpgrade::unlockedTileCount = 5; },
         [] { return game::TileUpgrade::unlockedTileCount == 0; }},
        {"the walk points",
         [] {
             game::AISpawner::Points.push_back({1, 0, 1});
         },
         [] { return game::AISpawner::Points.empty(); }},
        {"the VIP on offer", [customer] { game::AISpawner::currentUnAcquiredVipAIController = customer; },
         [] { return !game::AISpawner::currentUnAcquiredVipAIController.IsSet(); }},
        {"the gold bar", [item] { game::Collectable::currentGoldBar = item; },
         [] { return !game::Collectable::currentGoldBar.IsSet(); }},
        {"the instance slots", [] {},
         [] {
             // Joined with "and", one filled slot is enough to count as changed before the reset,
             // while all four must be empty after it.
             return !game::PlayerController::Instance.IsSet() && !game::UIManager::Instance.IsSet() &&
                    !game::GameManager::Instance.IsSet() && !game::DataManager::Instance.IsSet();
         }},
        {"the ports", [] {},
         [] { return Port<game::Avatar>::Get() == nullptr && Port<game::GameScreen>::Get() == nullptr; }},
        {"the gravity the level doubled", [] {},
         [] { return engine::Application::gravity == engine::Application::kDefaultGravity; }},
        {"the sound switch", [] { engine::Application::audioPause = true; },
         [] { return !engine::Application::audioPause; }},
    };
    // All marks are left before the first is checked, so one that undoes an earlier one is
    // noticed. Without the second loop, a mark that changed nothing would pass the last check for
    // no reason.
    for (const Mark& m : marks) m.leave();
    for (const Mark& m : marks) ASSERT_FALSE(m.fresh()) << m.name << " was not left changed by the scene";

    // Nothing else runs between the two checks, so the fresh values come from this call.
    host::ResetClassState();
    for (const Mark& m : marks) EXPECT_TRUE(m.fresh()) << m.name;
}

}  // namespace
