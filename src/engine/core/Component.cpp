/*
 * Implements the component base class mostly by forwarding: enabling goes to the Engine,
 * coroutines and delayed calls to the Scheduler, and transform and name to the owning GameObject.
 * Calls by method name are looked up in the component's type.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"

namespace engine {

const ComponentType& Component::StaticType() {
    static const ComponentType type("Component", nullptr, nullptr);
    return type;
}

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }

void Component::Fields(FieldVisitor& v) { Field(v, "enabled", enabled_); }

void Component::SetEnabled(bool value) {
    // Setting the same value again does nothing, so the engine hears only of real changes. The new
    // value is stored before the call, so code run from there already sees it.
    if (enabled_ == value) return;
    enabled_ = value;
    Engine::Get().OnEnabledChanged(*this);
}

// On an inactive object this logs an error and returns a default handle; the routine is never
// handed to the scheduler.
RoutineHandle Component::StartCoroutine(Routine routine) {
    // A disabled component may run routines (as may one in its Awake); an inactive object may not.
    if (!gameObject_->activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the game object '" + name() + "' is inactive!");
        return {};
    }
    return RoutineHandle{Scheduler::Get().Start(*this, std::move(routine))};
}

void Component::StopCoroutine(RoutineHandle handle) { Scheduler::Get().Stop(handle.id); }
void Component::StopAllCoroutines() { Scheduler::Get().StopRoutinesOf(*this); }

// Passes nullopt as the repeat interval, where InvokeRepeating passes a number.
void Component::Invoke(std::string_view method, float delaySeconds) {
    Scheduler::Get().Invoke(*this, method, delaySeconds, std::nullopt);
}
void Component::InvokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds) {
    Scheduler::Get().Invoke(*this, method, delaySeconds, repeatSeconds);
}
// Passes nullopt instead of a method name, so no single method is picked out; the overload below
// names one. IsInvoking is split the same way.
void Component::CancelInvoke() { Scheduler::Get().CancelInvokes(*this, std::nullopt); }
void Component::CancelInvoke(std::string_view method) { Scheduler::Get().CancelInvokes(*this, method); }
bool Component::IsInvoking() const { return Scheduler::Get().IsInvoking(*this, std::nullopt); }
bool Component::IsInvoking(std::string_view method) const { return Scheduler::Get().IsInvoking(*this, method); }

static void NoSuchMethod(const Component& c, std::string_view method, const char* form) {
    Log::Error(c.Type().Name() + " on '" + c.name() + "' has no operation " + std::string(method) + form);
}

// Each overload searches its own table, so a method registered only with a bool argument isn't
// found here. A miss is logged and returns false rather than throwing.
bool Component::CallMethod(std::string_view method) {
    if (const auto* fn = Type().FindMethod(method)) {
        (*fn)(*this);
        return true;
    }
    NoSuchMethod(*this, method, "()");
    return false;
}

bool Component::CallMethod(std::string_view method, bool argument) {
    if (const auto* fn = Type().FindBoolMethod(method)) {
        (*fn)(*this, argument);
        return true;
    }
    NoSuchMethod(*this, method, "(bool)");
    return false;
}

bool Component::CallMethod(std::string_view method, const std::string& argument) {
    if (const auto* fn = Type().FindStringMethod(method)) {
        (*fn)(*this, argument);
        return true;
    }
    NoSuchMethod(*this, method, "(string)");
    return false;
}

}  // namespace engine
