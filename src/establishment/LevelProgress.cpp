/*
 * Polls a level layout until nothing is left to buy, then shows the button that leads onward.
 * Start gathers the tiles and upgradable objects, hides the button and binds its click to the game
 * manager; Update counts what is incomplete at intervals and stops for good once the count is 0.
 */
#include "establishment/LevelProgress.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "establishment/Bartender.h"
#include "establishment/TileController.h"
#include "establishment/TileUpgrade.h"
#include "establishment/Worker.h"
#include "game/GameManager.h"

namespace game {

void LevelProgress::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "nextLevelButton", nextLevelButton);
    engine::Field(v, "levelName", levelName);
    engine::State(v, "levelComplete", levelComplete);
    engine::State(v, "checkTimer", checkTimer);
}

// Const because CountIncomplete calls it too, hence the mutable lists. Inactive children are
// included, as hidden tiles and the objects on them are part of the level.
void LevelProgress::FindParts() const {
    found_ = true;
    for (TileController* tile : gameObject().GetComponentsInChildren<TileController>(true))
        tiles_.emplace_back(&tile->gameObject());
    for (Upgradable* u : gameObject().GetComponentsInChildren<Upgradable>(true))
        if (!u->gameObject().IsDestroyRequested()) objects_.emplace_back(u);
}

void LevelProgress::Start() {
    FindParts();
    engine::GameObject* control = nextLevelButton.get();
    if (control == nullptr) {
        engine::Log::Error("LevelProgress on '" + gameObject().Path() + "' has no nextLevelButton; the level cannot be left");
        return;
    }
    control->SetActive(false);
    // The manager lives outside the layout, so the binding is made here rather than in the file.
    GameManager* manager = GameManager::Instance.get();
    engine::Button* button = control->GetComponentInChildren<engine::Button>(true);
    if (button == nullptr || manager == nullptr) {
        engine::Log::Error("LevelProgress on '" + gameObject().Path() + "': no Button under '" + control->Path() +
                           "' or no GameManager; \"Next level\" does nothing");
        return;
    }
    engine::ButtonCall call;
    call.target = &manager->gameObject();
    call.component = "GameManager";
    call.method = "OnGameFinished";
    // Replaces the whole list, so calls the scene had put on this button are dropped.
    button->onClick = {call};
}

void LevelProgress::Update() {
    if (levelComplete) return;
    // The timer's default is 0, so the first Update already checks; after that one check runs per
    // interval.
    checkTimer -= engine::Time::deltaTime();
    if (checkTimer > 0) return;
    checkTimer = kCheckInterval;
    if (CountIncomplete() > 0) return;
    levelComplete = true;
    if (engine::GameObject* control = nextLevelButton.get()) control->SetActive(true);
}

std::int32_t LevelProgress::CountIncomplete() const {
    if (!found_) FindParts();
    std::int32_t left = 0;
    // A tile that no longer exists is passed over rather than counted as hidden.
    for (const auto& tile : tiles_)
        if (tile && !tile->activeInHierarchy()) ++left;
    for (const auto& ref : objects_) {
        const Upgradable* u = ref.get();
        if (u == nullptr) continue;  // a zone removed on wake
        const engine::GameObject& o = u->gameObject();
        if (o.IsDestroyRequested()) continue;
        // Tested before the general skip of inactive objects, because for an unlock zone being
        // inactive is what marks it as finished.
        if (u->Type().IsA(TileUpgrade::StaticType())) {
            // A used zone hides itself; one on a hidden tile is counted with its tile.
            if (o.activeSelf() && o.activeInHierarchy()) ++left;
            continue;
        }
        if (!o.activeInHierarchy()) continue;  // counted with its hidden tile
        bool done = false;
        // Bartender derives from Worker, so it must be asked first; otherwise its worker level
        // would decide instead of the purchase.
        if (u->Type().IsA(Bartender::StaticType())) done = static_cast<const Bartender*>(u)->bought;
        else if (u->Type().IsA(Worker::StaticType())) done = static_cast<const Worker*>(u)->IsTopLevel();
        else done = u->upgradeLevel >= static_cast<std::int32_t>(u->upgradeDatas.size());
        if (!done) ++left;
    }
    return left;
}

}  // namespace game
