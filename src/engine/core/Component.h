#pragma once
// The base of every behaviour.
//
// Lifecycle contract (the frame order itself is written once, in Engine::Tick):
//
// - Awake: once, when the component's object is first active in the hierarchy — on
//   Instantiate/AddComponent if it is active then, otherwise on its first activation. A scene
//   load wakes every object of the new scene before any Start runs. Disabled components are
//   woken too (as mature engines do), but get no OnEnable.
// - OnEnable / OnDisable: whenever the component becomes active-and-enabled or stops being so
//   (SetActive on it or an ancestor, `SetEnabled`, destruction). OnEnable follows Awake at once.
// - Start: once, before the component's first FixedUpdate or Update, in the first Start pass
//   after it became active-and-enabled. Objects created mid-frame get Start in the next pass:
//   an object made during Update starts before Update of the next frame.
// - FixedUpdate: per fixed step (0.02 s of game time); a frame runs zero or more steps. Trigger
//   callbacks run after the physics step; inside them, deltaTime reads the fixed step.
// - Update, LateUpdate: once per frame, for started, active-and-enabled components, ordered
//   by class execution order, then by creation.
// - OnApplicationPause(true/false): when the host loses or regains focus.
// - OnDestroy: at the end of the frame in which Destroy was called (or its delay ran out),
//   only for components that were woken. Children go with their parents. Refs read as empty
//   from then on; running routines stop and scheduled calls are cancelled.
//
// Routines also stop when the object is deactivated; scheduled calls keep running.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ComponentType.h"
#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;

class Component : public Object {
public:
    static const ComponentType& StaticType();
    virtual const ComponentType& Type() const { return StaticType(); }
    // Type() without the virtual call, for the look-ups that run over an object's components.
    const ComponentType& KnownType() const {
        if (knownType_ == nullptr) knownType_ = &Type();
        return *knownType_;
    }

    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const { return live_; }

    virtual void Fields(FieldVisitor& v);

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Look-ups on this component's object.
    template <class T>
    T* GetComponent() const;

    // Staged routines owned by this component.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    // Scheduled calls by registered name, on the game clock.
    void Invoke(std::string_view method, float delaySeconds);
    void InvokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view method) const;

    // Calls a registered operation by name now; false (and an error line) when there is none.
    bool CallMethod(std::string_view method);
    bool CallMethod(std::string_view method, bool argument);
    bool CallMethod(std::string_view method, const std::string& argument);

private:
    friend class GameObject;
    friend class Engine;
    GameObject* gameObject_ = nullptr;
    mutable const ComponentType* knownType_ = nullptr;  // set on first use, when fully made
    bool enabled_ = true;
    bool live_ = false;  // active in hierarchy and enabled
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool listed_ = false;         // in its class's instance list (its object is in the engine's list)
    bool dying_ = false;          // its object's tree is being destroyed
    int order_ = 0;               // cached class execution order
    std::uint64_t creation_ = 0;  // creation sequence, the tie-breaker within an order
};

}  // namespace engine
