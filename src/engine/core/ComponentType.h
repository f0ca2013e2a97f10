#pragma once
// Run-time description of a component class: its name (as scenes write it), how to make
// one, its base class, the operations callable by name (scheduled calls, buttons, native
// messages), its execution order and which frame callbacks it overrides.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Collider;
class Component;

// The frame callbacks a component is visited for. A class that does not override one is left
// out of that pass entirely, so empty callbacks cost nothing per frame.
enum class FrameCallback : std::uint8_t { FixedUpdate, Update, LateUpdate, ApplicationPause };
inline constexpr std::size_t kFrameCallbackCount = 4;
// The trigger callbacks share the mask, after the frame callbacks: physics delivers a trigger
// event only to the components whose class overrides its callback.
enum class TriggerCallback : std::uint8_t { Enter = kFrameCallbackCount, Stay, Exit };
inline constexpr std::uint8_t kAllFrameCallbacks = 0x7F;

class ComponentType {
public:
    using Factory = std::unique_ptr<Component> (*)();
    using MethodFn = std::function<void(Component&)>;
    using BoolMethodFn = std::function<void(Component&, bool)>;
    using StringMethodFn = std::function<void(Component&, const std::string&)>;

    // `frameCallbacks` has bit i set when the class overrides FrameCallback (or TriggerCallback) i.
    ComponentType(std::string name, Factory factory, const ComponentType* base,
                  std::uint8_t frameCallbacks = kAllFrameCallbacks)
        : name_(std::move(name)), factory_(factory), base_(base), frameCallbacks_(frameCallbacks) {
        if (base_ != nullptr) executionOrder_ = base_->executionOrder_;
    }

    const std::string& Name() const { return name_; }
    const ComponentType* Base() const { return base_; }
    bool IsA(const ComponentType& other) const {
        for (const ComponentType* t = this; t != nullptr; t = t->base_)
            if (t == &other) return true;
        return false;
    }
    std::unique_ptr<Component> Create() const;
    bool IsAbstract() const { return factory_ == nullptr; }
    bool Overrides(FrameCallback c) const {
        return ((frameCallbacks_ >> static_cast<unsigned>(c)) & 1u) != 0;
    }
    bool Overrides(TriggerCallback c) const {
        return ((frameCallbacks_ >> static_cast<unsigned>(c)) & 1u) != 0;
    }

    // Lower runs earlier within each phase of a frame (like script execution order).
    int ExecutionOrder() const { return executionOrder_; }
    ComponentType& SetExecutionOrder(int order) {
        executionOrder_ = order;
        return *this;
    }

    template <class T>
    ComponentType& Method(const std::string& name, void (T::*fn)()) {
        methods_[name] = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
        return *this;
    }
    template <class T>
    ComponentType& Method(const std::string& name, void (T::*fn)(bool)) {
        boolMethods_[name] = [fn](Component& c, bool b) { (static_cast<T&>(c).*fn)(b); };
        return *this;
    }
    template <class T>
    ComponentType& Method(const std::string& name, void (T::*fn)(const std::string&)) {
        stringMethods_[name] = [fn](Component& c, const std::string& s) { (static_cast<T&>(c).*fn)(s); };
        return *this;
    }
    ComponentType& Method(const std::string& name, MethodFn fn) {
        methods_[name] = std::move(fn);
        return *this;
    }

    // The engine's structure version at the last time a component of this class or of a class
    // derived from it came, went, or had its object's activeInHierarchy change.
    std::uint64_t LastChange() const { return lastChange_; }
    void MarkChanged(std::uint64_t version) const {
        for (const ComponentType* t = this; t != nullptr; t = t->base_) t->lastChange_ = version;
    }

    // Looked up through the base classes too; nullptr when the class has no such operation.
    const MethodFn* FindMethod(std::string_view name) const;
    const BoolMethodFn* FindBoolMethod(std::string_view name) const;
    const StringMethodFn* FindStringMethod(std::string_view name) const;

private:
    friend class Engine;
    std::string name_;
    Factory factory_;
    const ComponentType* base_;
    std::uint8_t frameCallbacks_;
    int executionOrder_ = 0;
    mutable std::uint64_t lastChange_ = 0;
    std::map<std::string, MethodFn, std::less<>> methods_;
    std::map<std::string, BoolMethodFn, std::less<>> boolMethods_;
    std::map<std::string, StringMethodFn, std::less<>> stringMethods_;
    // The engine's bookkeeping (Engine.cpp): the components of exactly this class on the objects
    // of its object list, in that list's order, and the classes whose lists FindObjectsOfType of
    // this class reads (those derived from it), as of the engine's kinds version.
    mutable std::vector<Component*> instances_;
    mutable bool hasInstances_ = false;
    mutable std::vector<const ComponentType*> kinds_;
    mutable std::uint64_t kindsVersion_ = 0;
};

// Every component class scenes may name is registered once, by its module's RegisterTypes().
class TypeRegistry {
public:
    static void Register(const ComponentType& type);
    static const ComponentType* Find(std::string_view name);
    template <class... T>
    static void RegisterAll() {
        (Register(T::StaticType()), ...);
    }
};

}  // namespace engine

// Inside a component class: MANSION_COMPONENT(GameManager, engine::Component)
// In its .cpp, optionally: void GameManager::Describe(engine::ComponentType& t) { t.Method(...); }
#define MANSION_COMPONENT(Class, BaseClass)                                                     \
public:                                                                                         \
    using Base = BaseClass;                                                                     \
    static const ::engine::ComponentType& StaticType() {                                        \
        static const ::engine::ComponentType& type = ::engine::detail::MakeType<Class>(#Class); \
        return type;                                                                            \
    }                                                                                           \
    const ::engine::ComponentType& Type() const override {                                      \
        return StaticType();                                                                    \
    }                                                                                           \
                                                                                                \
private:

namespace engine::detail {

template <class T>
concept Describable = requires(ComponentType& t) {
    T::Describe(t);
};

// `&T::Update` names Component::Update exactly when no class between T and Component declares
// one. A callback this code cannot see (declared private, or overloaded) counts as overridden.
#define MANSION_OVERRIDES(Fn, Signature)                         \
    [] {                                                         \
        if constexpr (requires { &T::Fn; })                      \
            return !std::is_same_v<decltype(&T::Fn), Signature>; \
        else                                                     \
            return true;                                         \
    }()

template <class T>
constexpr std::uint8_t OverriddenFrameCallbacks() {
    auto bit = [](bool on, auto c) { return on ? 1u << static_cast<unsigned>(c) : 0u; };
    using TriggerFn = void (Component::*)(Collider&);
    return static_cast<std::uint8_t>(
        bit(MANSION_OVERRIDES(OnTriggerEnter, TriggerFn), TriggerCallback::Enter) |
        bit(MANSION_OVERRIDES(OnTriggerStay, TriggerFn), TriggerCallback::Stay) |
        bit(MANSION_OVERRIDES(OnTriggerExit, TriggerFn), TriggerCallback::Exit) |
        bit(MANSION_OVERRIDES(FixedUpdate, void(Component::*)()), FrameCallback::FixedUpdate) |
        bit(MANSION_OVERRIDES(Update, void(Component::*)()), FrameCallback::Update) |
        bit(MANSION_OVERRIDES(LateUpdate, void(Component::*)()), FrameCallback::LateUpdate) |
        bit(MANSION_OVERRIDES(OnApplicationPause, void(Component::*)(bool)),
            FrameCallback::ApplicationPause));
}
#undef MANSION_OVERRIDES

template <class T>
const ComponentType& MakeType(const char* name) {
    ComponentType::Factory factory = nullptr;
    if constexpr (!std::is_abstract_v<T>)
        factory = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    static ComponentType type(name, factory, &T::Base::StaticType(), OverriddenFrameCallbacks<T>());
    if constexpr (Describable<T>) T::Describe(type);
    return type;
}

}  // namespace engine::detail
