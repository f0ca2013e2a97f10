#pragma once
// A fresh engine, an in-memory preference store, fresh simulated devices and the game's
// class-wide state back at its start values; builders for the managers, the avatar and
// upgradable objects, so a test scene takes a few lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedHaptics.h"
#include "engine/platform/SimulatedJoystick.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "establishment/Upgradable.h"
#include "game/DataManager.h"
#include "game/GameManager.h"
#include "player/PlayerController.h"
#include "sdk/tracking/FirebaseRemoteConfig.h"
#include "services/game/HapticManager.h"
#include "services/game/RatingManager.h"
#include "services/game/RemoteData.h"
#include "services/sdk/GKSDK.h"
#include "ui/UIManager.h"

namespace gameplay_test {

class GameplayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Get().Reset();
        // Events travel through the publisher facade, which the first one starts.
        sdk::GKSDK::ResetClassState();
        sdk::FirebaseRemoteConfig::ResetClassState();
        game::RemoteData::ResetClassState();
        engine::PlayerPrefs::SetStore(&prefs);
        engine::Platform::Install();
        engine::Application::gravity = engine::Application::kDefaultGravity;
        engine::Application::audioPause = false;
        game::GameManager::navMeshBakeTimer = game::GameManager::kNoRebakePending;
        game::GameManager::rebakeCount = 0;
        game::UIManager::isPopupActive = false;
        game::UIManager::isPopupClosed = false;
        game::UIManager::isFlyingRewardActive = false;
        game::UIManager::cashRainTimer = 0;
        // Tests of several starts call SetUp again: one listener at a time.
        if (listener_ != 0) engine::Log::RemoveListener(listener_);
        listener_ = engine::Log::AddListener([this](const engine::LogMessage& m) { log.push_back(m.text); });
    }
    void TearDown() override {
        engine::Log::RemoveListener(listener_);
        listener_ = 0;
        engine::Engine::Get().Reset();
        sdk::GKSDK::ResetClassState();
        sdk::FirebaseRemoteConfig::ResetClassState();
        engine::PlayerPrefs::SetStore(nullptr);
    }

    static void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Tick(dt);
    }
    static void Seconds(double s, double dt = 1.0 / 60) { Frames(static_cast<int>(s / dt + 0.5), dt); }

    // An inactive object: fields can be set before its components wake.
    static engine::GameObject* Inactive(const std::string& name) {
        engine::GameObject* o = engine::GameObject::Create(name);
        o->SetActive(false);
        return o;
    }
    static engine::Text* Label(const std::string& name) {
        return engine::GameObject::Create(name)->AddComponent<engine::Text>();
    }

    // The level scene's managers, woken together; `levels` become the GameManager's roots
    // (one empty root when none are given).
    engine::GameObject* Managers(std::vector<engine::GameObject*> levels = {}) {
        if (levels.empty()) levels.push_back(engine::GameObject::Create("Level"));
        engine::GameObject* m = Inactive("Managers");
        data = m->AddComponent<game::DataManager>();
        manager = m->AddComponent<game::GameManager>();
        for (engine::GameObject* l : levels) manager->levels.emplace_back(l);
        haptics = m->AddComponent<game::HapticManager>();
        rating = m->AddComponent<game::RatingManager>();
        ui = m->AddComponent<game::UIManager>();
        ui->coinTextGamePlayPanel = Label("CoinText");
        ui->revenueText = Label("RevenueText");
        m->SetActive(true);
        return m;
    }

    // The avatar: a kinematic body with its trigger, standing at `position`.
    game::PlayerController* Avatar(engine::Vec3 position = {20, 0, 20}) {
        engine::GameObject* o = Inactive("Player");
        o->transform().SetPosition(position);
        auto* trigger = o->AddComponent<engine::SphereCollider>();
        trigger->isTrigger = true;
        trigger->radius = 0.45f;
        trigger->center = {0, 1, 0};
        auto* body = o->AddComponent<engine::Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        player = o->AddComponent<game::PlayerController>();
        o->SetActive(true);
        return player;
    }

    // An upgradable object with one level per price and a 2.4 m trigger around it.
    game::Upgradable* Object(const std::string& identifier, std::vector<std::int32_t> prices,
                             engine::Vec3 position = {0, 0, 0}, const std::string& tag = "Upgradable") {
        engine::GameObject* o = Inactive(identifier);
        o->SetTag(tag);
        o->transform().SetPosition(position);
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        box->center = {0, 1, 0};
        box->size = {2.4f, 2, 2.4f};
        auto* u = o->AddComponent<game::Upgradable>();
        u->identifier = identifier;
        for (std::int32_t p : prices) {
            game::Upgradable::UpgradeData level;
            level.UpgradePrice = p;
            u->upgradeDatas.push_back(level);
        }
        o->SetActive(true);
        return u;
    }

    static engine::SimulatedHaptics& Haptics() { return engine::Platform::simulatedHaptics(); }
    static engine::SimulatedJoystick& Joystick() { return engine::Platform::simulatedJoystick(); }
    bool Logged(const std::string& text) const {
        for (const auto& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    engine::MemoryPreferenceStore prefs;
    std::vector<std::string> log;
    game::DataManager* data = nullptr;
    game::GameManager* manager = nullptr;
    game::HapticManager* haptics = nullptr;
    game::RatingManager* rating = nullptr;
    game::UIManager* ui = nullptr;
    game::PlayerController* player = nullptr;

private:
    engine::Log::ListenerId listener_ = 0;
};

}  // namespace gameplay_test
