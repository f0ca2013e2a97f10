/*
 * Supplies what animation tests share. Controllers are either assembled in memory, with When, To,
 * AtExitTime and MakeState nested inside Controller, or read from content files by LoadController.
 * AnimFixture then attaches a controller to a new game object with MakeAnimator and resets the
 * engine around each test. HookSpy, DeactivateOnExit and LogCapture make the results visible as
 * text lines and a counter.
 */
#pragma once
// Small builders for controllers made in code, a hook spy and a loader for controller files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../NoRefCodec.h"
#include "FrameStepping.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldJson.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine::test {

constexpr double kFrame = 1.0 / 60;

using test_support::Frames;

inline AnimatorCondition When(std::string parameter, AnimatorConditionMode mode = AnimatorConditionMode::If,
                              float threshold = 0) {
    return {std::move(parameter), mode, threshold};
}

inline AnimatorTransition To(std::string destination, std::vector<AnimatorCondition> conditions = {}) {
    AnimatorTransition t;
    t.destination = std::move(destination);
    t.conditions = std::move(conditions);
    return t;
}

// Takes and returns the transition by value so that it can wrap To, as in AtExitTime(To("Walk")).
// Conditions already on the transition are kept.
inline AnimatorTransition AtExitTime(AnimatorTransition t, float exitTime = 1) {
    t.hasExitTime = true;
    t.exitTime = exitTime;
    return t;
}

inline AnimatorState MakeState(std::string name, std::string clip,
                               std::vector<AnimatorTransition> transitions = {}) {
    AnimatorState s;
    s.name = std::move(name);
    s.clip = std::move(clip);
    s.transitions = std::move(transitions);
    return s;
}

// Puts all states in a single layer named "Base". Validate isn't called here, so a test that
// depends on its checks has to call it.
inline std::shared_ptr<AnimatorController> Controller(std::vector<AnimatorParameter> parameters,
                                                      std::vector<AnimationClip> clips,
                                                      std::vector<AnimatorState> states) {
    auto c = std::make_shared<AnimatorController>();
    c->SetName("test");
    c->parameters = std::move(parameters);
    c->clips = std::move(clips);
    AnimatorLayer layer;
    layer.name = "Base";
    layer.states = std::move(states);
    c->layers.push_back(std::move(layer));
    return c;
}

// Records every hook as "enter Walk" / "exit Idle@1.02" (normalized time at exit, 2 decimals).
class HookSpy final : public StateBehaviour {
public:
    explicit HookSpy(std::vector<std::string>& log) : log_(log) {}
    void OnStateEnter(Animator&, const AnimatorStateInfo& s, int layer) override {
        // Layer 0 is left unmarked, so a state on the second layer reads "enter Walk layer 1"
        // while base layer entries stay short.
        log_.push_back("enter " + s.name + (layer != 0 ? " layer " + std::to_string(layer) : ""));
    }
    void OnStateExit(Animator&, const AnimatorStateInfo& s, int) override {
        char t[16];
        std::snprintf(t, sizeof t, "%.2f", s.normalizedTime);
        log_.push_back("exit " + s.name + "@" + t);
    }

private:
    // Only a reference, so the vector must outlive the spy and every controller that holds it.
    std::vector<std::string>& log_;
};

// Hides the animated object when its state ends: what popups use on their closing state.
class DeactivateOnExit final : public StateBehaviour {
public:
    // Shared by all instances. AnimFixture sets it back to 0 before each test; a test outside that
    // fixture has to do so itself.
    static inline int exits = 0;
    void OnStateExit(Animator& animator, const AnimatorStateInfo&, int) override {
        ++exits;
        animator.gameObject().SetActive(false);
    }
};

using NoCodec = enginetest::NoRefCodec;

// Reads content/assets/<name>.json the way the asset database does: fields, then Validate.
inline std::shared_ptr<AnimatorController> LoadController(const std::string& name, std::string& error) {
    std::string path = std::string(MANSION_TEST_CONTENT_DIR) + "/assets/" + name + ".json";
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, malformed text gives a discarded value. That is tested first
    // because value() throws when called on one.
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || doc.value("type", "") != "AnimatorController") {
        error = path + ": not an AnimatorController document";
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    c->SetName(name);
    NoCodec codec;
    // If "fields" is absent, the lookup adds it as null and the reader is given that null.
    if (!JsonFieldReader::Read(
            doc["fields"], codec, path, [&c](FieldVisitor& v) { c->Fields(v); }, error))
        return nullptr;
    // Runs only after all fields are in place. A failure here also returns null, with the reason
    // in error.
    if (!c->Validate(error)) return nullptr;
    return c;
}

// Collects warnings and errors while alive.
class LogCapture {
public:
    LogCapture() {
        // The listener captures this object's address, which is why copying is deleted: a copy
        // would share the id and remove the original's listener when destroyed.
        id_ = Log::AddListener([this](const LogMessage& m) {
            if (m.type != LogType::Info) lines.push_back(m.text);
        });
    }
    // Runs before the members are destroyed, so no message can be added to lines once it is gone.
    ~LogCapture() { Log::RemoveListener(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string> lines;

private:
    Log::ListenerId id_;
};

class AnimFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        DeactivateOnExit::exits = 0;
    }
    // The second reset keeps objects made by the last test from reaching tests that don't use this
    // fixture.
    void TearDown() override { Engine::Get().Reset(); }

    // The controller is shared, so one instance can be given to several animators.
    static Animator* MakeAnimator(std::shared_ptr<AnimatorController> c, const std::string& name = "Actor") {
        auto* a = GameObject::Create(name)->AddComponent<Animator>();
        a->SetController(std::move(c));
        return a;
    }
};

}  // namespace engine::test
