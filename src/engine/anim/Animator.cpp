/*
 * Runs animator controllers as state machines, one run per layer. An engine system steps each
 * enabled animator once per frame. Bind checks the controller and sets up this animator's own
 * parameter values and layer runs, and Unbind drops them. Setters and Play only write into that
 * data; Step acts on it later, moving time on, picking transitions and calling the enter and exit
 * hooks. Because a hook may rebind, disable or destroy the animator, Unbind raises epoch_, and
 * stepping stops when it sees the change.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

// Every enabled animator, stepped once per frame. Owned by its engine system, so Engine::Reset
// drops it along with the systems; the next animator enabled installs a fresh one.
class AnimatorSystem {
public:
    // The static pointer is weak, so it notices when the engine has let the system go. With
    // install false the result may be null, which lets OnDisable run during teardown without
    // creating a new system.
    static std::shared_ptr<AnimatorSystem> Get(bool install) {
        static std::weak_ptr<AnimatorSystem> current;
        if (auto s = current.lock()) return s;
        if (!install) return nullptr;
        auto s = std::make_shared<AnimatorSystem>();
        current = s;
        // This capture is the strong reference that keeps the system alive after Get's callers
        // drop theirs.
        Engine::Get().AddSystem(Phase::AfterUpdate, "animators", [s] { s->Update(); });
        return s;
    }

    void Add(Animator& a) { animators_.emplace_back(&a); }
    void Remove(const Animator& a) {
        // Also sweeps out references whose animator no longer exists.
        std::erase_if(animators_, [&a](const Ref<Animator>& r) { return r.get() == &a || !r; });
    }

private:
    void Update() {
        float dt = Time::deltaTime();
        // A snapshot: hooks may enable, disable or destroy animators. Its storage is kept from
        // frame to frame (a step inside a step would take a fresh one).
        std::vector<Ref<Animator>> snapshot = std::move(spare_);
        snapshot.assign(animators_.begin(), animators_.end());
        // The state is tested just before each step, so an animator disabled by an earlier hook in
        // this pass is skipped, and one enabled by a hook waits for the next frame.
        for (const Ref<Animator>& r : snapshot)
            if (Animator* a = r.get(); a != nullptr && a->isActiveAndEnabled() && a->bound_) a->Step(dt);
        spare_ = std::move(snapshot);
    }

    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<Animator>> spare_;
};

namespace {

constexpr float kTimeEpsilon = 1e-5f;  // normalized time summed from float frame deltas

// The null pointer carries only a type. The enum value indexes the table, so the names must stand
// in enum order.
const char* TypeName(AnimatorParameterType t) {
    return EnumNames(static_cast<AnimatorParameterType*>(nullptr))[static_cast<std::size_t>(t)];
}

// Every parameter name given an id so far; an id is its name's place here. Ids are never
// reused, so one kept by a caller stays right across controllers, restarts and engine resets.
struct ParameterNames {
    // Being transparent, this hash lets ids be searched with a string_view without building a
    // string.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, int, Hash, std::equal_to<>> ids;
    std::deque<std::string> names;
};

ParameterNames& Names() {
    static ParameterNames names;
    return names;
}

std::string NameOf(int id) {
    const ParameterNames& n = Names();
    if (id >= 0 && static_cast<std::size_t>(id) < n.names.size())
        return n.names[static_cast<std::size_t>(id)];
    return "#" + std::to_string(id);  // not an id ParameterId gave
}

}  // namespace

// Only the controller and speed are visited here; parameter values and layer runs are made anew by
// Bind.
void Animator::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "controller", controller_);
    Field(v, "speed", speed_);
}

void Animator::Install() {
    AnimatorSystem::Get(true);
}

// An animator without a controller is added too, and the system passes over it until SetController
// binds one. Since OnDisable unbinds, enabling again starts from the default parameter values and
// states.
void Animator::OnEnable() {
    Bind();
    AnimatorSystem::Get(true)->Add(*this);
}

void Animator::OnDisable() {
    if (auto s = AnimatorSystem::Get(false)) s->Remove(*this);
    Unbind();
}

// A null controller stops the animator, because Bind unbinds before it looks. On a disabled
// animator the binding waits for OnEnable.
void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    controller_.SetAsset(std::move(controller));
    if (isActiveAndEnabled()) Bind();
}

std::string Animator::Where() const {
    return "Animator on '" + gameObject().Path() + "'";
}

// A missing parameter and one of the wrong type share the name as key, so only the first of the
// two is logged. Other kinds of warning use keys starting with "#".
void Animator::WarnOnce(const std::string& key, const std::string& text) const {
    if (warned_.insert(key).second) Log::Warning(text);
}

// Whatever the outcome, the old run is gone first, so a missing or invalid controller leaves the
// animator unbound. Values, ids and controller parameters share one index, which the lookups rely
// on.
void Animator::Bind() {
    Unbind();
    AnimatorController* c = controller_.get();
    if (c == nullptr) return;
    std::string error;
    if (!c->Validate(error)) {
        Log::Error(Where() + ": cannot run its controller: " + error);
        return;
    }
    values_.resize(c->parameters.size());
    parameterIds_.resize(c->parameters.size());
    for (std::size_t i = 0; i < c->parameters.size(); ++i) {
        const AnimatorParameter& p = c->parameters[i];
        // The default bool is taken only for Bool parameters, so a trigger starts unset.
        values_[i] = {p.defaultFloat, p.defaultInt, p.type == AnimatorParameterType::Bool && p.defaultBool};
        parameterIds_[i] = ParameterId(p.name);
    }
    layers_.assign(c->layers.size(), LayerRun{});
    bound_ = true;
}

void Animator::Unbind() {
    bound_ = false;
    // Tells a Hooks call in progress that the layers and values it was working with are gone.
    ++epoch_;
    values_.clear();
    parameterIds_.clear();
    layers_.clear();
}

// ---- parameters ----

int Animator::ParameterId(std::string_view name) {
    ParameterNames& n = Names();
    if (auto found = n.ids.find(name); found != n.ids.end()) return found->second;
    // Taken before the name is appended, so the first name gets 0, the next 1.
    const int id = static_cast<int>(n.names.size());
    n.names.emplace_back(name);
    n.ids.emplace(n.names.back(), id);
    return id;
}

// While unbound there may be no controller to ask, so -1 goes to Slot, which decides whether to
// warn.
Animator::Value* Animator::Param(std::string_view name, AnimatorParameterType type, const char* op) {
    return Slot(bound_ ? controller_->FindParameter(name) : -1, name, type, op);
}

// Finds the id by a linear search; the position found is also the index into values_. While
// unbound the list is empty, so the controller is not touched.
Animator::Value* Animator::Param(int id, AnimatorParameterType type, const char* op) {
    const auto found = std::find(parameterIds_.begin(), parameterIds_.end(), id);
    const int index = found != parameterIds_.end() ? static_cast<int>(found - parameterIds_.begin()) : -1;
    if (index >= 0) {
        // The common case, checked without making the name: the parameter is there.
        const AnimatorParameterType actual = controller_->parameters[static_cast<std::size_t>(index)].type;
        if (actual == type ||
            (type == AnimatorParameterType::Bool && actual == AnimatorParameterType::Trigger))
            return &values_[static_cast<std::size_t>(index)];
    }
    // Only a lookup that fails pays for building the name, which the warning needs.
    return Slot(index, NameOf(id), type, op);
}

// Turns an index into a value slot, or warns once and returns null. The pointer lasts only until
// the next Bind or Unbind.
Animator::Value* Animator::Slot(int i, std::string_view name, AnimatorParameterType type, const char* op) {
    if (!bound_) {
        // Stays silent for a disabled animator, and for a controller that failed validation, since
        // Bind has already logged that.
        if (controller_.get() == nullptr && isActiveAndEnabled())
            WarnOnce("#controller",
                     Where() + ": " + op + "(\"" + std::string(name) + "\") ignored, it has no controller");
        return nullptr;
    }
    if (i < 0) {
        WarnOnce(std::string(name), Where() + ": " + op + ": no parameter '" + std::string(name) +
                                        "' in controller '" + controller_->name() + "'");
        return nullptr;
    }
    AnimatorParameterType actual = controller_->parameters[static_cast<std::size_t>(i)].type;
    // Bool calls also work on a trigger, so SetBool can set or clear one. The reverse does not
    // hold: SetTrigger on a Bool parameter is refused with a warning.
    bool boolish = type == AnimatorParameterType::Bool &&
                   (actual == AnimatorParameterType::Trigger || actual == AnimatorParameterType::Bool);
    if (actual != type && !boolish) {
        WarnOnce(std::string(name), Where() + ": " + op + ": parameter '" + std::string(name) + "' is " +
                                        TypeName(actual) + ", not " + TypeName(type));
        return nullptr;
    }
    return &values_[static_cast<std::size_t>(i)];
}

const Animator::Value* Animator::Param(std::string_view name, AnimatorParameterType type,
                                       const char* op) const {
    // The cast lets reads share the lookup above, which changes nothing but the record of warnings
    // given.
    return const_cast<Animator*>(this)->Param(name, type, op);
}

void Animator::SetFloat(std::string_view name, float value) {
    if (Value* v = Param(name, AnimatorParameterType::Float, "SetFloat")) v->f = value;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Value* v = Param(name, AnimatorParameterType::Bool, "SetBool")) v->b = value;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (Value* v = Param(name, AnimatorParameterType::Int, "SetInteger")) v->i = value;
}

// The trigger stays set over any number of frames until a transition that has it as a condition is
// taken or ResetTrigger withdraws it.
void Animator::SetTrigger(std::string_view name) {
    if (Value* v = Param(name, AnimatorParameterType::Trigger, "SetTrigger")) v->b = true;
}

void Animator::SetFloat(int id, float value) {
    if (Value* v = Param(id, AnimatorParameterType::Float, "SetFloat")) v->f = value;
}

void Animator::SetBool(int id, bool value) {
    if (Value* v = Param(id, AnimatorParameterType::Bool, "SetBool")) v->b = value;
}

void Animator::SetInteger(int id, int value) {
    if (Value* v = Param(id, AnimatorParameterType::Int, "SetInteger")) v->i = value;
}

void Animator::SetTrigger(int id) {
    if (Value* v = Param(id, AnimatorParameterType::Trigger, "SetTrigger")) v->b = true;
}

void Animator::ResetTrigger(std::string_view name) {
    if (Value* v = Param(name, AnimatorParameterType::Trigger, "ResetTrigger")) v->b = false;
}

float Animator::GetFloat(std::string_view name) const {
    const Value* v = Param(name, AnimatorParameterType::Float, "GetFloat");
    return v != nullptr ? v->f : 0.0f;
}

// On a trigger this tells whether it is still waiting to be used.
bool Animator::GetBool(std::string_view name) const {
    const Value* v = Param(name, AnimatorParameterType::Bool, "GetBool");
    return v != nullptr && v->b;
}

int Animator::GetInteger(std::string_view name) const {
    const Value* v = Param(name, AnimatorParameterType::Int, "GetInteger");
    return v != nullptr ? v->i : 0;
}

// Asks the controller directly, so it also answers while the animator is disabled, and it does not
// warn.
bool Animator::HasParameter(std::string_view name) const {
    return controller_.get() != nullptr && controller_->FindParameter(name) >= 0;
}

// ---- states ----

int Animator::layerCount() const {
    return static_cast<int>(layers_.size());
}

// Only records the request; the layer's next Step carries it out, and a later Play on the same
// layer before then replaces it. A negative layer means the first layer, from 0 up, that has the
// state. While unbound the request is dropped.
void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (!bound_) return;
    const AnimatorController& c = *controller_.get();
    int index = -1;
    if (layer < 0) {
        // If layer 0 lacks the state and layer 1 has it, index turns from -1 to its place there,
        // layer becomes 1 and the loop ends. If none has it, layer stays negative, which selects
        // the wording of the error.
        for (int l = 0; l < static_cast<int>(c.layers.size()) && index < 0; ++l)
            if ((index = c.FindState(l, state)) >= 0) layer = l;
    } else {
        index = c.FindState(layer, state);
    }
    if (index < 0) {
        Log::Error(Where() + ": Play: no state '" + std::string(state) + "'" +
                   (layer >= 0 ? " in layer " + std::to_string(layer) : std::string(" in any layer")) +
                   " of controller '" + c.name() + "'");
        return;
    }
    LayerRun& run = layers_[static_cast<std::size_t>(layer)];
    run.hasPending = true;
    run.pendingState = index;
    run.pendingTime = normalizedTime;
}

// Returns an empty info when unbound or when the layer is out of range. A state asked for with
// Play does not show here until Step has entered it.
AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    if (!bound_ || layer < 0 || layer >= layerCount()) return {};
    const LayerRun& run = layers_[static_cast<std::size_t>(layer)];
    const AnimatorLayer& l = controller_->layers[static_cast<std::size_t>(layer)];
    int s =
        run.entered ? run.state : l.defaultIndex;  // before its first step a layer reads as its default state
    const AnimatorState& st = l.states[static_cast<std::size_t>(s)];
    return {st.name, run.entered ? run.time : 0.0f, st.length, st.speed, st.loop};
}

bool Animator::IsInState(std::string_view state, int layer) const {
    return GetCurrentStateInfo(layer).IsName(state);
}

// Needs only a controller, not a bound animator. An unknown clip gives 0 and one warning per clip
// name.
float Animator::GetClipLength(std::string_view clip) const {
    if (const AnimatorController* c = controller_.get())
        if (const AnimationClip* found = c->FindClip(clip)) return found->length;
    WarnOnce("#clip " + std::string(clip),
             Where() + ": no clip '" + std::string(clip) + "'" +
                 (controller_.get() != nullptr ? " in controller '" + controller_->name() + "'"
                                               : std::string(", it has no controller")));
    return 0;
}

// The behaviour belongs to the animator and is matched by layer and state name when hooks run, so
// it outlives a change of controller. Adding the same one twice makes it run twice.
void Animator::AddBehaviour(std::string_view state, std::shared_ptr<StateBehaviour> behaviour, int layer) {
    if (!behaviour) return;
    if (const AnimatorController* c = controller_.get(); c != nullptr && c->FindState(layer, state) < 0)
        Log::Warning(Where() + ": AddBehaviour: no state '" + std::string(state) + "' in layer " +
                     std::to_string(layer) + " of controller '" + c->name() +
                     "' (kept for a later controller)");
    attached_.push_back({layer, std::string(state), std::move(behaviour)});
}

// ---- stepping ----

bool Animator::Hooks(int layer, bool enter) {
    // Calls the controller's own behaviours first, then the attached ones in the order they were
    // added. A false result means a hook ended this run, and Step must return without touching its
    // layer data again.
    const AnimatorLayer& l = controller_->layers[static_cast<std::size_t>(layer)];
    const AnimatorState& st =
        l.states[static_cast<std::size_t>(layers_[static_cast<std::size_t>(layer)].state)];
    AnimatorStateInfo info = GetCurrentStateInfo(layer);
    // A copy: hooks may attach behaviours, swap the controller or deactivate the object.
    std::vector<std::shared_ptr<StateBehaviour>> hooks;
    for (const StateBehaviourSlot& slot : st.behaviours)
        if (slot.behaviour) hooks.push_back(slot.behaviour);
    for (const Attached& a : attached_)
        if (a.layer == layer && a.state == st.name) hooks.push_back(a.behaviour);
    // Holds the controller until this call ends, even if a hook replaces it.
    std::shared_ptr<AnimatorController> keep =
        std::static_pointer_cast<AnimatorController>(controller_.GetAsset());
    Ref<Animator> self(this);
    std::uint64_t epoch = epoch_;
    for (const auto& h : hooks) {
        if (enter)
            h->OnStateEnter(*this, info, layer);
        else
            h->OnStateExit(*this, info, layer);
        // The reference is tested first, because the other two checks read members of an animator
        // that a hook may have destroyed.
        if (!self || epoch_ != epoch || !isActiveAndEnabled()) return false;
    }
    return true;
}

bool Animator::Enter(int layer) {
    return Hooks(layer, true);
}
bool Animator::Exit(int layer) {
    return Hooks(layer, false);
}

// With exit time 0.75 on a looping state, a step from 1.70 to 1.80 passes: the floors of 1.05 and
// 0.95 are 1 and 0. The next step, to 1.90, does not, as both floors are 1. So a transition whose
// conditions fail at that moment has to wait for the next loop. Without a loop, or with an exit
// time of 1 or more, every later step passes.
bool Animator::ExitTimeReached(const AnimatorTransition& t, const AnimatorState& s, float previous,
                               float now) const {
    if (now + kTimeEpsilon < t.exitTime) return false;
    if (!s.loop || t.exitTime >= 1) return true;  // from the exit time on
    // Below 1 on a looping clip: only in the step that passes the exit point of a loop.
    return std::floor(now - t.exitTime + kTimeEpsilon) > std::floor(previous - t.exitTime + kTimeEpsilon);
}

// All conditions must hold, so a transition without conditions passes. Entry i of
// conditionParameters is the parameter index for condition i.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (std::size_t i = 0; i < t.conditions.size(); ++i) {
        const AnimatorCondition& c = t.conditions[i];
        const Value& v = values_[static_cast<std::size_t>(t.conditionParameters[i])];
        AnimatorParameterType type =
            controller_->parameters[static_cast<std::size_t>(t.conditionParameters[i])].type;
        float number = type == AnimatorParameterType::Int ? static_cast<float>(v.i) : v.f;
        bool holds = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                holds = v.b;
                break;
            case AnimatorConditionMode::IfNot:
                holds = !v.b;
                break;
            case AnimatorConditionMode::Greater:
                holds = number > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = number < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                // The threshold is a float, so it is rounded to the nearest integer, halves away
                // from zero: 2.5 compares as 3.
                holds = v.i == static_cast<int>(std::lround(c.threshold));
                break;
            case AnimatorConditionMode::NotEqual:
                holds = v.i != static_cast<int>(std::lround(c.threshold));
                break;
        }
        if (!holds) return false;
    }
    return true;
}

// The first eligible transition in list order wins, with those from any state ahead of the state's
// own. Nothing is changed here; Step clears the triggers.
const AnimatorTransition* Animator::PickTransition(int layer, float previous) {
    const AnimatorLayer& l = controller_->layers[static_cast<std::size_t>(layer)];
    const LayerRun& run = layers_[static_cast<std::size_t>(layer)];
    const AnimatorState& st = l.states[static_cast<std::size_t>(run.state)];
    auto eligible = [&](const AnimatorTransition& t) {
        return (!t.hasExitTime || ExitTimeReached(t, st, previous, run.time)) && ConditionsHold(t);
    };
    // Without canTransitionToSelf, a condition that stays true would restart the current state
    // again and again.
    for (const AnimatorTransition& t : l.anyStateTransitions)
        if ((t.destinationIndex != run.state || t.canTransitionToSelf) && eligible(t)) return &t;
    for (const AnimatorTransition& t : st.transitions)
        if (eligible(t)) return &t;
    return nullptr;
}

// Each layer in turn carries out a pending Play, enters its default state if it has none, moves
// time on and takes at most one transition. When Enter or Exit returns false the whole step ends,
// since the layers may be gone.
void Animator::Step(float dt) {
    for (int layer = 0; layer < layerCount(); ++layer) {
        // Looks the layer up at each use, so no reference into layers_ is held across a hook.
        auto run = [this, layer]() -> LayerRun& { return layers_[static_cast<std::size_t>(layer)]; };
        const AnimatorLayer& l = controller_->layers[static_cast<std::size_t>(layer)];

        if (run().hasPending) {
            // Cleared before the hooks run, so a Play made inside one stays queued for the next
            // step.
            run().hasPending = false;
            int target = run().pendingState;
            float time = run().pendingTime;
            // A layer that has not been entered has nothing to exit, and a Play before the first
            // step means the default state is not entered at all.
            if (!run().entered || run().state != target) {
                if (run().entered && !Exit(layer)) return;
                run().state = target;
                run().time = time == kKeepTime ? 0 : time;
                run().entered = true;
                if (!Enter(layer)) return;
            } else if (time != kKeepTime) {
                run().time = time;  // the same state again: only its time moves
            }
        }
        if (!run().entered) {
            run().state = l.defaultIndex;
            run().time = 0;
            run().entered = true;
            if (!Enter(layer)) return;
        }

        const AnimatorState& st = l.states[static_cast<std::size_t>(run().state)];
        float previous = run().time;
        // Scaled seconds, turned into a share of the state's length below. With dt 0.1, state
        // speed 2, animator speed 1 and length 0.5, time grows by 0.2 / 0.5 = 0.4. It is not
        // wrapped, so 2.25 is a quarter into the third loop.
        float rate = dt * speed_ * st.speed;
        if (st.length > 0)
            run().time += rate / st.length;
        else if (rate > 0)
            run().time = std::max(run().time, 1.0f);  // no motion: finished at once

        const AnimatorTransition* t = PickTransition(layer, previous);
        if (t == nullptr) continue;
        // Only the triggers of the transition taken are used up, and before the hooks, so one set
        // inside a hook survives. Layers after this one no longer see a trigger cleared here.
        for (std::size_t i = 0; i < t->conditions.size(); ++i) {
            auto p = static_cast<std::size_t>(t->conditionParameters[i]);
            if (controller_->parameters[p].type == AnimatorParameterType::Trigger) values_[p].b = false;
        }
        int destination = t->destinationIndex;
        if (!Exit(layer)) return;
        run().state = destination;
        // The new state starts from zero; time left over from the old one is not carried across.
        run().time = 0;
        if (!Enter(layer)) return;
    }
}

void RegisterAnimTypes() {
    TypeRegistry::RegisterAll<Animator>();
}

}  // namespace engine
