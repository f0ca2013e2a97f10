#pragma once
// Shared pieces of the core tests: a fixture that starts every test from an empty engine, a
// spy component that records its callbacks as "object:Callback", and a log capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <concepts>
#include <functional>
#include <ostream>
#include <map>
#include <string>
#include <vector>

#include "FrameStepping.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace coretest {

inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Records every lifecycle callback; `on["Update"]` etc. run right after the record, so a test
// can make a callback spawn, destroy or deactivate things at that exact point of the frame.
class Spy : public engine::Component {
    MANSION_COMPONENT(Spy, engine::Component)

public:
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void Update() override { Record("Update"); }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }

    std::map<std::string, std::function<void(Spy&)>, std::less<>> on;

private:
    void Record(const char* what) {
        Calls().push_back(name() + ":" + what);
        if (auto it = on.find(what); it != on.end()) {
            auto fn = it->second;  // the hook may replace itself
            fn(*this);
        }
    }
};

class EarlySpy : public Spy {
    MANSION_COMPONENT(EarlySpy, Spy)

public:
    static void Describe(engine::ComponentType& t) { t.SetExecutionOrder(-10); }
};

class LateSpy : public Spy {
    MANSION_COMPONENT(LateSpy, Spy)

public:
    static void Describe(engine::ComponentType& t) { t.SetExecutionOrder(10); }
};

// Collects log lines of one type while alive.
class LogCapture {
public:
    explicit LogCapture(engine::LogType type = engine::LogType::Error) {
        id_ = engine::Log::AddListener([this, type](const engine::LogMessage& m) {
            if (m.type == type) lines.push_back(m.text);
        });
    }
    ~LogCapture() { engine::Log::RemoveListener(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    bool Contains(std::string_view part) const {
        return std::any_of(lines.begin(), lines.end(),
                           [part](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    std::vector<std::string> lines;

private:
    engine::Log::ListenerId id_;
};

class CoreTest : public ::testing::Test, public test_support::Stepping {
protected:
    void SetUp() override {
        engine::Engine::Get().Reset();
        Calls().clear();
    }
    void TearDown() override {
        engine::Engine::Get().Reset();
        Calls().clear();
    }

    static constexpr double kFrame = 1.0 / 60;
    // One fixed step per frame exactly, for tests that check FixedUpdate.
    static constexpr double kFixedFrame = engine::Time::kFixedDeltaTime;

    static void Frame(double dt = kFrame) { engine::Engine::Get().Tick(dt); }
    // The calls recorded since the last Take().
    static std::vector<std::string> Take() {
        std::vector<std::string> out = std::move(Calls());
        Calls().clear();
        return out;
    }
    template <class T = Spy>
    static T* Make(const std::string& name, engine::GameObject* parent = nullptr) {
        engine::GameObject* o = engine::GameObject::Create(name, parent != nullptr ? &parent->transform() : nullptr);
        return o->AddComponent<T>();
    }
};

#define EXPECT_VEC_NEAR(a, b)                     \
    do {                                          \
        ::engine::Vec3 a_ = (a), b_ = (b);        \
        EXPECT_NEAR(a_.x, b_.x, 1e-4f) << #a;     \
        EXPECT_NEAR(a_.y, b_.y, 1e-4f) << #a;     \
        EXPECT_NEAR(a_.z, b_.z, 1e-4f) << #a;     \
    } while (0)

inline long IndexOf(const std::vector<std::string>& calls, const std::string& what) {
    auto it = std::find(calls.begin(), calls.end(), what);
    return it == calls.end() ? -1 : static_cast<long>(it - calls.begin());
}

namespace {
// Table rows print by their name in test output.
template <class Row>
    requires requires(const Row& r) {
        { r.name } -> std::convertible_to<const char*>;
    }
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}
}  // namespace

}  // namespace coretest
