#include "ClassState.h"

#include "customers/AISpawner.h"
#include "engine/core/Engine.h"
#include "establishment/TileUpgrade.h"
#include "establishment/WorkerScreen.h"
#include "game/Avatar.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "game/GameScreen.h"
#include "game/Port.h"
#include "game/Prices.h"
#include "game/ScreenState.h"
#include "money/Collectable.h"
#include "player/PlayerController.h"
#include "player/PlayerScreen.h"
#include "player/TouchTracker.h"
#include "services/game/HapticManager.h"
#include "services/game/NotificationManager.h"
#include "services/game/RatingManager.h"
#include "services/game/RemoteData.h"
#include "ui/UIManager.h"

namespace host {

void ResetClassState() {
    using namespace game;

    // Instance slots and ports. A reload keeps them; they read as empty once their component
    // went with the old scene, so the new scene's component takes over when it wakes.
    DataManager::Instance = nullptr;
    GameManager::Instance = nullptr;
    HapticManager::Instance = nullptr;
    RatingManager::Instance = nullptr;
    NotificationManager::Instance = nullptr;
    AISpawner::Instance = nullptr;
    PlayerController::Instance = nullptr;
    DovrikTouchManager::TouchManager::Instance = nullptr;
    UIManager::Instance = nullptr;
    Port<Avatar>::Reset();
    Port<GameScreen>::Reset();
    Port<WorkerScreen>::Reset();
    Port<PlayerScreen>::Reset();

    // Kept across a reload: a rebake asked for just before it still runs in the new scene.
    GameManager::navMeshBakeTimer = GameManager::kNoRebakePending;
    // Kept: rebakes and tile unlocks (restored ones too) counted since the process started.
    GameManager::rebakeCount = 0;
    TileUpgrade::unlockedTileCount = 0;

    // Kept, though every new spawner empties the walk points before the scene's points add
    // themselves; the VIP on offer is cleared when bought or declined.
    AISpawner::Points.clear();
    AISpawner::currentUnAcquiredVipAIController = nullptr;

    // Kept: the popup gate, the flying reward and the cash rain carry on into the next level.
    ScreenState::isPopupActive = false;
    ScreenState::isPopupClosed = false;
    ScreenState::isFlyingRewardActive = false;
    ScreenState::cashRainTimer = 0;
    // Kept, and empty once the bar went with the old scene: the machines then throw a new one.
    Collectable::currentGoldBar = nullptr;

    // Kept: a refused remote value is reported once per process.
    RemoteData::ResetClassState();
    // Kept for the sitting: the host sets it at every start.
    Prices::SetMultiplier(1);

    // Process-wide engine settings the game writes. Kept: the game manager sets the gravity
    // (never multiplies it) and the sound switch at every scene start.
    engine::Application::gravity = engine::Application::kDefaultGravity;
    engine::Application::audioPause = false;
}

}  // namespace host
