#pragma once
// Small scenes for the establishment tests: objects built in code, frames at 60 per second, a
// fresh engine and preference store per test.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "FrameStepping.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/native/NativePlugins.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"
#include "establishment/ProgressClock.h"
#include "establishment/Upgradable.h"

namespace game::testing {

constexpr double kFrame = 1.0 / 60.0;

using test_support::Frames;
using test_support::Seconds;

// Adds T to an object while it is inactive, lets `setup` fill the scene fields, then activates
// it so Awake sees them (as a scene load does).
template <class T, class Setup>
T* AddConfigured(engine::GameObject& o, const Setup& setup) {
    bool wasActive = o.activeSelf();
    o.SetActive(false);
    T* c = o.AddComponent<T>();
    setup(*c);
    o.SetActive(wasActive);
    return c;
}

inline std::vector<Upgradable::UpgradeData> Levels(std::initializer_list<std::int32_t> prices) {
    std::vector<Upgradable::UpgradeData> out;
    for (std::int32_t p : prices) {
        out.emplace_back();
        out.back().UpgradePrice = p;
    }
    return out;
}

inline Upgradable* MakeUpgradable(const std::string& identifier, std::initializer_list<std::int32_t> prices,
                                  engine::Transform* parent = nullptr) {
    engine::GameObject* o = engine::GameObject::Create(identifier, parent);
    o->SetTag("Upgradable");
    return AddConfigured<Upgradable>(*o, [&](Upgradable& u) {
        u.identifier = identifier;
        u.upgradeDatas = Levels(prices);
    });
}

// A clock over `parent`, with its price and caption labels.
inline ProgressClock* MakeClock(engine::Transform& parent) {
    engine::GameObject* o = engine::GameObject::Create("Clock", &parent);
    auto* clock = o->AddComponent<ProgressClock>();
    clock->priceText = engine::GameObject::Create("Price", &o->transform())->AddComponent<engine::Text>();
    clock->unlockLabel = engine::GameObject::Create("Caption", &o->transform())->AddComponent<engine::Text>();
    return clock;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Get().Reset();
        engine::PlayerPrefs::DeleteAll();
        engine::Random::Seed(7);
        engine::Application::gravity = engine::Application::kDefaultGravity;
        // Level-ups send analytics events; a sink without a file takes them quietly.
        engine::Platform::Install();
        engine::InstallNativePlugins({});
    }
    void TearDown() override {
        engine::Engine::Get().Reset();
        engine::PlayerPrefs::DeleteAll();
        engine::Application::gravity = engine::Application::kDefaultGravity;
    }
};

}  // namespace game::testing
