#pragma once
// The offers as the level scene carries them: the managers, the avatar and the play screen
// loaded from content/templates/ui/hud.json, so every test presses the controls the player
// presses and sees the popups close through their own animations. Frames run at 60 per
// second on a fresh engine and an empty in-memory preference store. No ad wrapper is in the
// scene unless a test makes one, so a claim's video is unavailable and fails at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ClassState.h"
#include "FrameStepping.h"
#include "HostSetup.h"
#include "customers/AISpawner.h"
#include "customers/CustomerTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedJoystick.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Content.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "establishment/EstablishmentTypes.h"
#include "establishment/MoneySpawner.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "game/GameTypes.h"
#include "money/MoneyTypes.h"
#include "player/PlayerController.h"
#include "sdk/tracking/FirebaseRemoteConfig.h"
#include "services/sdk/GKSDK.h"
#include "ui/UIManager.h"

namespace offers_test {

using engine::GameObject;

constexpr double kFrame = 1.0 / 60.0;

constexpr const char* kScene = R"({"objects": [
  {"name": "Managers", "components": [
    {"type": "DataManager"},
    {"type": "GameManager", "levels": ["Level"]},
    {"type": "HapticManager"},
    {"type": "RatingManager"}]},
  {"name": "Player", "tag": "Player", "position": [0, 0, 0],
   "components": [{"type": "PlayerController", "animator": "Player/Model"}],
   "children": [{"name": "Model", "components": [{"type": "Animator", "controller": "animators/Character"}]}]},
  {"name": "HUD", "template": "ui/hud"},
  {"name": "Level"}
]})";

class OfferScene : public ::testing::Test, public test_support::Stepping {
protected:
    void SetUp() override {
        host::ResetGame(3);
        engine::PlayerPrefs::SetStore(&prefs);
        engine::Platform::Install();
        engine::Content::SetRoot(MANSION_TEST_CONTENT_DIR);
        host::RegisterAllTypes();
        engine::Templates::Clear();
        if (listener_ == 0)
            listener_ = engine::Log::AddListener([this](const engine::LogMessage& m) { log.push_back(m.text); });
    }
    void TearDown() override {
        engine::Log::RemoveListener(listener_);
        listener_ = 0;
        engine::Engine::Get().Reset();
        engine::Templates::Clear();
        sdk::GKSDK::ResetClassState();
        sdk::FirebaseRemoteConfig::ResetClassState();
        host::ResetClassState();
        engine::PlayerPrefs::SetStore(nullptr);
    }

    // The remote configuration as fetched, e.g. R"({"OUT_OF_CASH_ACTIVE": "true"})"; before Start.
    static void Remote(const std::string& json) {
        GameObject::Create("FirebaseRemoteConfig")->AddComponent<sdk::FirebaseRemoteConfig>()->ConfigJsonReceiver(json);
    }

    // Loads the scene and runs its first frame.
    void Start() {
        std::string error;
        ASSERT_TRUE(engine::SceneLoader::LoadJson(nlohmann::json::parse(kScene), "offers scene", error)) << error;
        ui = game::UIManager::Instance.get();
        player = game::PlayerController::Instance.get();
        manager = game::GameManager::Instance.get();
        ASSERT_NE(ui, nullptr);
        ASSERT_NE(player, nullptr);
        Frames(1);
    }

    // An object of the play screen by its path under the HUD, active or not.
    GameObject& Hud(const std::string& path) const {
        engine::Transform* t = ui->transform().Find(path);
        EXPECT_NE(t, nullptr) << "no " << path << " in the HUD";
        return t != nullptr ? t->gameObject() : ui->gameObject();
    }
    bool Shown(const std::string& path) const { return Hud(path).activeInHierarchy(); }
    std::string TextOf(const std::string& path) const {
        auto* text = Hud(path).GetComponent<engine::Text>();
        return text != nullptr ? text->text() : "<no text on " + path + ">";
    }
    // A tap on a control; false when it is hidden or not bound to anything that ran.
    bool Tap(const std::string& path) const {
        auto* button = Hud(path).GetComponent<engine::Button>();
        EXPECT_NE(button, nullptr) << path << " is not a button";
        return button != nullptr && button->Click();
    }
    // The player's first joystick input after a popup closed: it only reopens the gate.
    static void Nudge() {
        engine::Platform::simulatedJoystick().Set({0, 1});
        Frames(1);
        engine::Platform::simulatedJoystick().Set({});
    }
    bool Logged(const std::string& text) const {
        for (const auto& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    engine::MemoryPreferenceStore prefs;
    std::vector<std::string> log;
    game::UIManager* ui = nullptr;
    game::PlayerController* player = nullptr;
    game::GameManager* manager = nullptr;

private:
    engine::Log::ListenerId listener_ = 0;
};

}  // namespace offers_test
