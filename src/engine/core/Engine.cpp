#include "engine/core/Engine.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "engine/core/FieldCopy.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Time.h"
#include "engine/core/TimeState.h"

namespace engine {

int Application::targetFrameRate = -1;
int Application::sleepTimeout = 0;
bool Application::audioPause = false;
Vec3 Application::gravity = Application::kDefaultGravity;
bool Application::isFocused = true;

namespace {

// The order of the systems inside each phase, declared here once: modules add theirs on first
// use (the first tween, the first animator), which must not decide when they run. A system not
// listed runs after the listed ones of its phase, in the order it was added.
struct SystemSlot {
    Phase phase;
    std::string_view name;
};
constexpr SystemSlot kSystemOrder[] = {
    {Phase::FrameStart, "state log"},  // the runner's frame number, before the frame's input
    {Phase::FrameStart, "platform"},   // main-thread messages, finished requests, devices
    {Phase::FrameStart, "framework configuration"},
    {Phase::FrameStart, "desktop input"},
    {Phase::FixedStep, "physics"},                    // the step, then trigger callbacks
    {Phase::AfterUpdate, "agents"},                   // walking moves the characters first
    {Phase::AfterUpdate, "desktop input recording"},  // the stick as this frame's Update read it
    {Phase::AfterUpdate, "animators"},                // then their animation, with its state behaviours
    {Phase::AfterUpdate, "particles"},
    {Phase::AfterUpdate, "tweens"},  // last: a tween's target may have moved this frame
    {Phase::Render, "desktop render"},
    {Phase::FrameEnd, "state log"},    // reads the frame's writes before the store commits them
    {Phase::FrameEnd, "preferences"},  // the store's commit
};

std::size_t SystemRank(Phase phase, std::string_view name) {
    for (std::size_t i = 0; i < std::size(kSystemOrder); ++i)
        if (kSystemOrder[i].phase == phase && kSystemOrder[i].name == name) return i;
    return std::size(kSystemOrder);
}

// A callback that throws is written to the log as an exception line (the crash reporter
// listens for those) and the frame goes on, as for routines and posted calls.
void ReportThrow(const Component& c, const char* callback) {
    std::string where = c.Type().Name() + "." + callback;
    std::string trace = "at " + where + " on '" + c.gameObject().Path() + "'";
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Exception(where + " failed: " + e.what(), trace);
    } catch (...) {
        Log::Exception(where + " failed with an unknown exception", trace);
    }
}

template <class Fn>
void Guarded(Component& c, const char* callback, const Fn& fn) {
    try {
        fn();
    } catch (...) {
        ReportThrow(c, callback);
    }
}

template <class Fn>
void ForEachInTree(GameObject& root, const Fn& fn) {
    fn(root);
    // Children may be reparented by callbacks; walk a snapshot.
    std::vector<Transform*> children = root.transform().children();
    for (Transform* c : children) ForEachInTree(c->gameObject(), fn);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The frame. This is the one place its order is written down:
//
//  1. clocks advance (game delta = real delta capped at kMaximumDeltaTime, times timeScale)
//  2. FrameStart systems (main-thread messages, HTTP completions, input)
//  3. Start pass
//  4. fixed steps (0.02 s of game time each): FixedUpdate, then FixedStep systems (physics,
//     trigger callbacks)
//  5. Start pass (for objects made during the fixed steps)
//  6. Update
//  7. due scheduled calls and routine resumes
//  8. AfterUpdate systems (tweens, animators, agents, particles)
//  9. LateUpdate
// 10. Render systems (the host draws)
// 11. end-of-frame routine resumes
// 12. deferred destroys (requested ones and timed ones that are due)
// 13. a pending scene load
// 14. FrameEnd systems (the preference store commits the frame)
// ---------------------------------------------------------------------------------------------
void Engine::Tick(double realDelta) {
    TimeState& t = TimeState::Get();
    realDelta = std::max(0.0, realDelta);
    double gameDelta = std::min(realDelta, static_cast<double>(Time::kMaximumDeltaTime)) * t.timeScale;
    ++t.frameCount;
    t.unscaledDelta = static_cast<float>(realDelta);
    t.unscaledTime += realDelta;
    t.delta = static_cast<float>(gameDelta);
    t.time += gameDelta;
    Scheduler& scheduler = Scheduler::Get();
    scheduler.BeginFrame(t.time, t.unscaledTime);

    RunSystems(Phase::FrameStart);
    StartPass();

    fixedAccumulator_ += gameDelta;
    constexpr double kFixed = Time::kFixedDeltaTime;
    while (fixedAccumulator_ + 1e-9 >= kFixed) {
        fixedAccumulator_ -= kFixed;
        t.fixedTime += kFixed;
        t.inFixedStep = true;
        RunCallback(FrameCallback::FixedUpdate, "FixedUpdate", [](Component& c) { c.FixedUpdate(); });
        RunSystems(Phase::FixedStep);
        t.inFixedStep = false;
    }

    StartPass();
    RunCallback(FrameCallback::Update, "Update", [](Component& c) { c.Update(); });
    scheduler.RunDue(t.time, t.unscaledTime);
    RunSystems(Phase::AfterUpdate);
    RunCallback(FrameCallback::LateUpdate, "LateUpdate", [](Component& c) { c.LateUpdate(); });
    RunSystems(Phase::Render);
    scheduler.RunEndOfFrame();
    ProcessDestroys();
    if (scenePending_) {
        scenePending_ = false;
        std::string error;
        if (!LoadSceneNow(pendingScene_, error))
            Log::Error("Scene '" + pendingScene_ + "' failed to load: " + error);
    }
    RunSystems(Phase::FrameEnd);
}

Engine::SystemId Engine::AddSystem(Phase phase, std::string name, std::function<void()> run) {
    SystemId id = nextSystem_++;
    const std::size_t rank = SystemRank(phase, name);
    auto later = std::find_if(systems_.begin(), systems_.end(), [&](const System& s) {
        return s.phase == phase && SystemRank(s.phase, s.name) > rank;
    });
    systems_.insert(later,
                    {id, phase, std::move(name), std::make_unique<std::function<void()>>(std::move(run))});
    return id;
}

void Engine::RemoveSystem(SystemId id) {
    auto it = std::find_if(systems_.begin(), systems_.end(), [id](const System& s) { return s.id == id; });
    if (it != systems_.end()) {
        // A system may remove itself (or one running it): its function lives until the phase ends.
        if (runningSystems_ > 0) retiredSystems_.push_back(std::move(it->run));
        systems_.erase(it);
    }
    ++systemRemovals_;
}

template <class Fn>
void Engine::RunCallback(FrameCallback which, const char* name, const Fn& call) {
    // Nothing is inserted while a pass runs (new components wait for the Start pass) and
    // destruction only blanks entries, so indices stay put; size() is re-read in case of Reset.
    const std::vector<Component*>& list = callees_[static_cast<std::size_t>(which)];
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (c != nullptr && c->live_ && c->started_) Guarded(*c, name, [&] { call(*c); });
    }
}

bool Engine::HasSystem(SystemId id) const {
    return std::any_of(systems_.begin(), systems_.end(), [id](const System& s) { return s.id == id; });
}

void Engine::RunSystems(Phase phase) {
    std::size_t i = 0;
    while (i < systems_.size()) {
        if (systems_[i].phase != phase) {
            ++i;
            continue;
        }
        const SystemId id = systems_[i].id;
        {
            struct Running {
                Engine& e;
                explicit Running(Engine& engine) : e(engine) { ++e.runningSystems_; }
                ~Running() {
                    if (--e.runningSystems_ > 0) return;
                    auto retired = std::move(e.retiredSystems_);  // freeing one may remove others
                    e.retiredSystems_.clear();
                }
            } running(*this);
            (*systems_[i].run)();
        }
        // A system added or removed meanwhile moves the list: go on after this one wherever it
        // is now (one added ahead of it waits for the next frame, one behind it runs now); when
        // it removed itself, the next one has taken its place. Mostly it is still where it was.
        if (i < systems_.size() && systems_[i].id == id) {
            ++i;
            continue;
        }
        auto here =
            std::find_if(systems_.begin(), systems_.end(), [id](const System& s) { return s.id == id; });
        if (here != systems_.end()) i = static_cast<std::size_t>(here - systems_.begin()) + 1;
    }
}

// ---- component bookkeeping ----

void Engine::RegisterComponent(Component& c) {
    c.creation_ = nextCreation_++;
    c.order_ = c.Type().ExecutionOrder();
    pending_.push_back(&c);
    GameObject& o = c.gameObject();
    if (o.activeInHierarchy_ && !c.awoken_) {
        c.awoken_ = true;
        Guarded(c, "Awake", [&] { c.Awake(); });
        if (c.enabled_ && o.activeInHierarchy_ && !c.IsDestroyRequested()) SetLive(c, true);
    }
}

void Engine::SetLive(Component& c, bool live) {
    if (c.live_ == live) return;
    c.live_ = live;
    if (live) {
        Guarded(c, "OnEnable", [&] { c.OnEnable(); });
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.emplace_back(&c);
        }
    } else {
        Guarded(c, "OnDisable", [&] { c.OnDisable(); });
    }
}

void Engine::MergePending() {
    if (calleesHaveHoles_) {
        for (auto& list : callees_) std::erase(list, nullptr);
        calleesHaveHoles_ = false;
    }
    if (pending_.empty()) return;
    auto less = [](const Component* a, const Component* b) {
        return a->order_ != b->order_ ? a->order_ < b->order_ : a->creation_ < b->creation_;
    };
    std::erase(pending_, nullptr);
    std::sort(pending_.begin(), pending_.end(), less);
    for (std::size_t k = 0; k < kFrameCallbackCount; ++k) {
        std::vector<Component*>& list = callees_[k];
        std::size_t mid = list.size();
        for (Component* c : pending_)
            if (c->Type().Overrides(static_cast<FrameCallback>(k))) list.push_back(c);
        std::inplace_merge(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(mid), list.end(), less);
    }
    pending_.clear();
}

void Engine::StartPass() {
    MergePending();
    if (startQueue_.empty()) return;
    std::vector<Ref<Component>> queue = std::move(startQueue_);
    startQueue_.clear();
    std::stable_sort(queue.begin(), queue.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
        const Component* ca = a.get();
        const Component* cb = b.get();
        if (ca == nullptr || cb == nullptr) return ca != nullptr;  // the destroyed go last
        return ca->order_ != cb->order_ ? ca->order_ < cb->order_ : ca->creation_ < cb->creation_;
    });
    for (Ref<Component>& r : queue) {
        Component* c = r.get();
        if (c == nullptr) continue;
        c->startQueued_ = false;
        if (c->started_ || !c->live_) continue;  // queued again when it next becomes live
        // One that asked for its own end (a duplicate singleton) does nothing else.
        if (c->IsDestroyRequested() || c->gameObject().IsDestroyRequested()) continue;
        c->started_ = true;
        Guarded(*c, "Start", [c] { c->Start(); });
    }
}

template <class Range>
void Engine::MarkChanged(const Range& objects) {
    ++structureVersion_;
    for (const auto& o : objects)
        for (const auto& c : o->components_) c->Type().MarkChanged(structureVersion_);
}

void Engine::OnComponentAdded(Component& c) {
    c.Type().MarkChanged(++structureVersion_);
    if (c.gameObject().listed_) List(c);
}

// ---- the kept per-class lists ----

bool Engine::ListedBefore(const Component* a, const Component* b) {
    const GameObject& oa = *a->gameObject_;
    const GameObject& ob = *b->gameObject_;
    if (&oa != &ob) return oa.listOrder_ < ob.listOrder_;
    if (a == b) return false;
    for (const auto& c : oa.components_) {  // two of one class on one object: the earlier added
        if (c.get() == a) return true;
        if (c.get() == b) return false;
    }
    return false;
}

void Engine::List(Component& c) {
    if (c.listed_) return;
    c.listed_ = true;
    const ComponentType& type = c.Type();
    if (!type.hasInstances_) {
        type.hasInstances_ = true;
        listedTypes_.push_back(&type);
        ++kindsVersion_;
    }
    std::vector<Component*>& list = type.instances_;
    // Objects come mostly at the end of the object list, their components at the end of theirs.
    if (list.empty() || ListedBefore(list.back(), &c))
        list.push_back(&c);
    else
        list.insert(std::upper_bound(list.begin(), list.end(), &c, ListedBefore), &c);
}

void Engine::Unlist(Component& c) {
    if (!c.listed_) return;
    c.listed_ = false;
    std::vector<Component*>& list = c.Type().instances_;
    auto at = std::lower_bound(list.begin(), list.end(), &c, ListedBefore);
    if (at != list.end() && *at == &c) list.erase(at);
}

void Engine::ListObject(GameObject& o) {
    o.listed_ = true;
    for (auto& c : o.components_) List(*c);
}

std::span<Component* const> Engine::Instances(const ComponentType& type,
                                              std::vector<Component*>& scratch) const {
    if (type.kindsVersion_ != kindsVersion_) {
        type.kinds_.clear();
        for (const ComponentType* t : listedTypes_)
            if (t->IsA(type)) type.kinds_.push_back(t);
        type.kindsVersion_ = kindsVersion_;
    }
    if (type.kinds_.empty()) return {};
    if (type.kinds_.size() == 1) return type.kinds_.front()->instances_;
    scratch.clear();
    for (const ComponentType* t : type.kinds_)
        scratch.insert(scratch.end(), t->instances_.begin(), t->instances_.end());
    std::sort(scratch.begin(), scratch.end(), ListedBefore);
    return scratch;
}

void Engine::ApplyActivation(GameObject& o, bool parentActive) {
    bool active = parentActive && o.activeSelf_;
    if (active && o.deferred_ != nullptr && o.adopted_) BuildContents(o);
    bool changed = active != o.activeInHierarchy_;
    o.activeInHierarchy_ = active;
    if (changed) MarkChanged(std::array{&o});
    if (changed && o.adopted_) {
        // Snapshot: callbacks may add components.
        std::vector<Component*> comps;
        for (auto& c : o.components_) comps.push_back(c.get());
        for (Component* c : comps) {
            if (c->IsDestroyRequested() && active) continue;
            if (active) {
                if (!c->awoken_) {
                    c->awoken_ = true;
                    Guarded(*c, "Awake", [c] { c->Awake(); });
                }
                if (c->enabled_ && o.activeInHierarchy_ && !c->IsDestroyRequested()) SetLive(*c, true);
            } else {
                SetLive(*c, false);
                Scheduler::Get().StopRoutinesOf(*c);  // disabled ones may run routines too
            }
        }
    }
    std::vector<Transform*> children = o.transform().children();
    for (Transform* child : children) ApplyActivation(child->gameObject(), o.activeInHierarchy_);
}

void Engine::OnActivationChanged(GameObject& root) {
    Transform* p = root.transform().parent();
    ApplyActivation(root, p == nullptr || p->gameObject().activeInHierarchy_);
}

void Engine::OnEnabledChanged(Component& c) {
    GameObject& o = c.gameObject();
    if (!o.adopted_) return;
    SetLive(c, c.enabled_ && o.activeInHierarchy_ && c.awoken_);
}

// ---- objects ----

void Engine::AdoptTree(GameObject& o, SceneSlot slot) {
    o.scene_ = slot;
    if (!o.adopted_) {
        o.adopted_ = true;
        for (auto& c : o.components_) {
            c->creation_ = nextCreation_++;
            c->order_ = c->Type().ExecutionOrder();
            pending_.push_back(c.get());
        }
    }
    for (Transform* child : o.transform().children()) AdoptTree(child->gameObject(), slot);
}

GameObject* ObjectTree::Add(std::string name, GameObject* parent) {
    objects.push_back(std::make_unique<GameObject>(std::move(name)));
    GameObject* o = objects.back().get();
    if (parent != nullptr) o->transform().SetParent(&parent->transform(), false);
    return o;
}

GameObject* Engine::Place(ObjectTree tree, Transform* parent) {
    GameObject* raw = tree.root();
    MarkChanged(tree.objects);
    for (auto& o : tree.objects) {
        o->listOrder_ = nextListOrder_;
        nextListOrder_ += kListGap;
        ListObject(*o);
        objects_.push_back(std::move(o));
    }
    if (parent != nullptr) raw->transform().SetParent(parent, false);
    return raw;
}

GameObject* Engine::Adopt(ObjectTree tree, SceneSlot slot, Transform* parent, bool wake) {
    if (tree.root() == nullptr) return nullptr;
    GameObject* raw = Place(std::move(tree), parent);
    if (parent != nullptr) slot = parent->gameObject().scene_;
    if (slot == SceneSlot::Template) slot = SceneSlot::Active;
    AdoptTree(*raw, slot);
    if (wake) Wake(*raw);
    return raw;
}

void Engine::Wake(GameObject& root) {
    Transform* p = root.transform().parent();
    ApplyActivation(root, p == nullptr || p->gameObject().activeInHierarchy_);
}

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
    ObjectTree tree;
    tree.Add(std::move(name), nullptr);
    return Adopt(std::move(tree), SceneSlot::Active, parent, true);
}

ObjectTree Engine::CloneDetached(const GameObject& original) {
    ObjectTree tree;
    Clone(original, nullptr, tree);
    return tree;
}

void Engine::CloneInto(const GameObject& original, GameObject& root, ObjectTree& made) {
    Clone(original, &root, made);
}

void Engine::Clone(const GameObject& original, GameObject* into, ObjectTree& tree) {
    // Whatever a loader left unbuilt in the original is built first, so the copy is whole.
    BuildUnbuiltIn(original);
    // Original → copy for every object and component of the tree: references inside it are
    // redirected to the copy, references leaving it stay.
    std::unordered_map<const Object*, Object*> copies;
    std::vector<std::pair<Component*, Component*>> pairs;
    std::size_t objects = 0, components = 0;
    auto count = [&](auto& self, const GameObject& o) -> void {
        ++objects;
        components += o.components_.size();
        for (const Transform* child : o.transform_->children_) self(self, child->gameObject());
    };
    count(count, original);
    copies.reserve(objects + components);
    pairs.reserve(components);
    tree.objects.reserve(tree.objects.size() + objects);

    std::function<void(const GameObject&, Transform*)> copy = [&](const GameObject& src, Transform* parent) {
        GameObject* d = nullptr;
        if (parent == nullptr && into != nullptr) {
            d = into;
        } else {
            d = tree.Add(src.name(), nullptr);
            d->activeSelf_ = src.activeSelf_;
        }
        d->tag_ = src.tag_;
        d->layer_ = src.layer_;
        copies[&src] = d;
        for (auto& c : src.components_) {
            Component* made = nullptr;
            if (c.get() == src.transform_) {
                made = d->transform_;
            } else {
                std::unique_ptr<Component> nc = c->Type().Create();
                nc->gameObject_ = d;
                made = nc.get();
                d->components_.push_back(std::move(nc));
                ++d->componentChanges_;
            }
            copies[c.get()] = made;
            pairs.emplace_back(c.get(), made);
        }
        if (parent != nullptr) {
            d->transform_->parent_ = parent;
            parent->children_.push_back(d->transform_);
        }
        for (Transform* child : src.transform_->children_) copy(child->gameObject(), d->transform_);
    };
    copy(original, nullptr);

    // Copying into a listed object: its new components join the lists (children wait for Place).
    if (into != nullptr && into->listed_)
        for (auto& c : into->components_) List(*c);

    FieldCopy fields(copies);
    std::string error;
    for (const auto& [src, dst] : pairs)
        if (!fields.Copy(*src, *dst, error))
            Log::Error("Copying " + src->Type().Name() + " failed: " + src->gameObject().Path() + ": " +
                       error);
}

void Engine::BuildUnbuiltIn(const GameObject& root) {
    if (root.scene_ == SceneSlot::Template) return;  // templates are always whole
    // Building adds children: walk a snapshot, then what the build added.
    auto& o = const_cast<GameObject&>(root);
    if (o.deferred_ != nullptr) BuildContents(o);
    std::vector<Transform*> children = o.transform_->children_;
    for (Transform* child : children) BuildUnbuiltIn(child->gameObject());
}

bool Engine::BuildContents(GameObject& object) {
    if (object.deferred_ == nullptr) return true;
    std::unique_ptr<DeferredContents> contents = std::move(object.deferred_);
    if (!object.adopted_) {
        Log::Error("'" + object.Path() + "': contents can be built only once the object is in a scene");
        return false;
    }
    const std::size_t componentsBefore = object.components_.size();
    const std::size_t childrenBefore = object.transform_->children_.size();
    const std::string tag = object.tag_;
    const int layer = object.layer_;
    const Vec3 position = object.transform_->localPosition(), scale = object.transform_->localScale();
    const Quat rotation = object.transform_->localRotation();
    ObjectTree made;
    std::string error;
    // Not adopted while it is built: components added now are registered with the rest below,
    // or dropped with them.
    object.adopted_ = false;
    bool built = false;
    try {
        built = contents->Build(object, made, error);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "an unknown exception";
    }
    object.adopted_ = true;
    if (!built) {
        for (std::size_t i = componentsBefore; i < object.components_.size(); ++i)
            Unlist(*object.components_[i]);
        object.components_.resize(componentsBefore);
        ++object.componentChanges_;
        object.transform_->children_.resize(childrenBefore);
        object.tag_ = tag;
        object.layer_ = layer;
        object.transform_->SetLocalPosition(position);
        object.transform_->SetLocalRotation(rotation);
        object.transform_->SetLocalScale(scale);
        Log::Error("Building the contents of '" + object.Path() + "' failed: " + error);
        return false;
    }
    for (std::size_t i = componentsBefore; i < object.components_.size(); ++i)
        RegisterComponent(*object.components_[i]);
    // In the object list where a load would have put them: right after the object. The kept
    // lists of the classes it gained go stale too, though it may stay inactive (a copy's build).
    MarkChanged(made.objects);
    MarkChanged(std::array{&object});
    auto at = std::find_if(objects_.begin(), objects_.end(),
                           [&object](const std::unique_ptr<GameObject>& p) { return p.get() == &object; });
    const auto where = at == objects_.end() ? at : at + 1;
    // Order keys between the neighbours'; when the room is used up, the whole list is numbered
    // again (its order stays, so the kept lists stay sorted).
    const std::uint64_t n = made.objects.size();
    const std::uint64_t low = where == objects_.begin() ? 0 : (*(where - 1))->listOrder_;
    const std::uint64_t high = where == objects_.end() ? low + kListGap * (n + 1) : (*where)->listOrder_;
    const std::uint64_t step = (high - low) / (n + 1);
    const auto first = static_cast<std::size_t>(where - objects_.begin());
    objects_.insert(where, std::make_move_iterator(made.objects.begin()),
                    std::make_move_iterator(made.objects.end()));
    for (std::uint64_t i = 0; i < n; ++i) objects_[first + i]->listOrder_ = low + step * (i + 1);
    if (step == 0) {
        std::uint64_t order = 0;
        for (auto& o : objects_) o->listOrder_ = order += kListGap;
    }
    if (!objects_.empty()) nextListOrder_ = std::max(nextListOrder_, objects_.back()->listOrder_ + kListGap);
    for (std::uint64_t i = 0; i < n; ++i) ListObject(*objects_[first + i]);
    for (auto& c : object.components_) List(*c);
    const std::vector<Transform*> children = object.transform_->children_;
    for (std::size_t i = childrenBefore; i < children.size(); ++i)
        AdoptTree(children[i]->gameObject(), object.scene_);
    return true;
}

void Engine::MarkTemplate(ObjectTree& tree) {
    for (auto& o : tree.objects) o->scene_ = SceneSlot::Template;
}

GameObject* Engine::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    Vec3 pos = original.transform().position();
    Quat rot = original.transform().rotation();
    GameObject* raw = Place(CloneDetached(original), parent);
    // Without a parent the copy is a root, so its local values must be the original's world ones.
    if (parent == nullptr || worldPositionStays) {
        raw->transform_->SetPosition(pos);
        raw->transform_->SetRotation(rot);
    }
    SceneSlot slot = parent != nullptr ? parent->gameObject().scene_ : SceneSlot::Active;
    AdoptTree(*raw, slot == SceneSlot::Template ? SceneSlot::Active : slot);
    Wake(*raw);
    return raw;
}

GameObject* Engine::Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
    GameObject* raw = Place(CloneDetached(original), parent);
    raw->transform_->SetPosition(position);
    raw->transform_->SetRotation(rotation);
    SceneSlot slot = parent != nullptr ? parent->gameObject().scene_ : SceneSlot::Active;
    AdoptTree(*raw, slot == SceneSlot::Template ? SceneSlot::Active : slot);
    Wake(*raw);
    return raw;
}

void Engine::Destroy(GameObject* object, float delaySeconds) {
    if (object == nullptr) return;
    if (delaySeconds > 0) {
        delayed_.push_back({TimeState::Get().time + delaySeconds, RefBase(object)});
        return;
    }
    if (object->destroyRequested_) return;
    object->destroyRequested_ = true;
    doomed_.emplace_back(object);
}

void Engine::Destroy(Component* component, float delaySeconds) {
    if (component == nullptr) return;
    if (component->Type().IsA(Transform::StaticType())) {
        Log::Error("Destroying a Transform is not allowed; destroy its GameObject instead");
        return;
    }
    if (delaySeconds > 0) {
        delayed_.push_back({TimeState::Get().time + delaySeconds, RefBase(component)});
        return;
    }
    if (component->destroyRequested_) return;
    component->destroyRequested_ = true;
    doomed_.emplace_back(component);
}

void Engine::DestroyImmediate(GameObject* object) {
    if (object != nullptr) DestroyNow(*object);
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (object == nullptr) return;
    GameObject* root = &object->transform().root().gameObject();
    if (root != object)
        Log::Warning("DontDestroyOnLoad only works for root objects; keeping its root '" + root->name() +
                     "'");
    ForEachInTree(*root, [](GameObject& o) { o.scene_ = SceneSlot::Persistent; });
}

void Engine::ProcessDestroys() {
    double now = TimeState::Get().time;
    for (std::size_t i = 0; i < delayed_.size();) {
        if (delayed_[i].due <= now + 1e-6) {
            Object* o = delayed_[i].target.GetObject();
            delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(i));
            if (auto* go = dynamic_cast<GameObject*>(o))
                Destroy(go);
            else if (auto* c = dynamic_cast<Component*>(o))
                Destroy(c);
        } else {
            ++i;
        }
    }
    // OnDestroy may destroy more; keep going until the list settles.
    while (!doomed_.empty()) {
        std::vector<RefBase> doomed = std::move(doomed_);
        doomed_.clear();
        for (RefBase& r : doomed) {
            Object* o = r.GetObject();
            if (auto* go = dynamic_cast<GameObject*>(o))
                DestroyNow(*go);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(*c);
        }
    }
}

void Engine::DestroyComponentNow(Component& c) {
    GameObject& o = c.gameObject();
    if (c.live_) SetLive(c, false);
    if (c.awoken_) Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
    Scheduler::Get().Forget(c);
    for (auto& list : callees_) std::replace(list.begin(), list.end(), &c, static_cast<Component*>(nullptr));
    calleesHaveHoles_ = true;
    std::replace(pending_.begin(), pending_.end(), &c, static_cast<Component*>(nullptr));
    c.Type().MarkChanged(++structureVersion_);
    Unlist(c);
    std::erase_if(o.components_, [&c](const std::unique_ptr<Component>& p) { return p.get() == &c; });
    ++o.componentChanges_;
}

void Engine::DestroyNow(GameObject& root) {
    std::vector<GameObject*> tree;
    // Depth first, parents first, as the callbacks below expect; nothing moves while it is read.
    auto collect = [&tree](auto& self, GameObject& o) -> void {
        tree.push_back(&o);
        for (Transform* child : o.transform_->children_) self(self, child->gameObject());
    };
    collect(collect, root);
    // By index: the callbacks may add components to the objects being walked.
    for (GameObject* o : tree) {
        o->destroyRequested_ = true;
        for (std::size_t i = 0; i < o->components_.size(); ++i)
            if (Component* c = o->components_[i].get(); c->live_) SetLive(*c, false);
    }
    for (GameObject* o : tree)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            c->destroyRequested_ = true;
            if (c->awoken_) {
                c->awoken_ = false;
                Guarded(*c, "OnDestroy", [c] { c->OnDestroy(); });
            }
        }
    // After every OnDestroy, so that none of them leaves a routine or call on a dying neighbour.
    for (GameObject* o : tree)
        for (auto& c : o->components_) Scheduler::Get().Forget(*c);
    // Only the passes some dying class takes part in are searched for it.
    std::array<bool, kFrameCallbackCount> inPass{};
    for (GameObject* o : tree)
        for (auto& c : o->components_) {
            c->dying_ = true;
            for (std::size_t k = 0; k < kFrameCallbackCount; ++k)
                inPass[k] = inPass[k] || c->Type().Overrides(static_cast<FrameCallback>(k));
        }
    auto isDead = [](const Component* c) { return c == nullptr || c->dying_; };
    // Blanked, not erased: a frame pass may be walking these lists (DestroyImmediate in Update).
    for (std::size_t k = 0; k < kFrameCallbackCount; ++k)
        if (inPass[k])
            std::replace_if(callees_[k].begin(), callees_[k].end(), isDead, static_cast<Component*>(nullptr));
    calleesHaveHoles_ = true;
    std::erase_if(pending_, isDead);
    if (Transform* p = root.transform().parent()) std::erase(p->children_, &root.transform());
    root.transform().parent_ = nullptr;
    root.transform().Moved();
    // Unlink the tree so that no object reaches a freed one while it is deleted.
    for (GameObject* o : tree) o->transform().children_.clear();
    MarkChanged(tree);
    // objects_ is sorted by listOrder_: the dying are found by search and removed in one pass
    // from the first of them.
    auto byOrder = [](const std::unique_ptr<GameObject>& p, std::uint64_t order) {
        return p->listOrder_ < order;
    };
    auto from = objects_.end();
    for (GameObject* o : tree) {
        if (!o->listed_) continue;
        auto at = std::lower_bound(objects_.begin(), objects_.end(), o->listOrder_, byOrder);
        if (at < from) from = at;
        for (auto& c : o->components_) Unlist(*c);
        o->listed_ = false;
    }
    objects_.erase(std::remove_if(from, objects_.end(),
                                  [](const std::unique_ptr<GameObject>& p) { return !p->listed_; }),
                   objects_.end());
}

void Engine::UnloadActiveScene() {
    std::vector<GameObject*> roots = Roots(SceneSlot::Active);
    for (GameObject* r : roots) DestroyNow(*r);
}

void Engine::LoadScene(std::string name) {
    pendingScene_ = std::move(name);
    scenePending_ = true;
}

bool Engine::LoadSceneNow(const std::string& name, std::string& error) {
    if (!sceneLoader_) {
        error = "no scene loader is installed";
        return false;
    }
    UnloadActiveScene();
    activeScene_ = name;
    return sceneLoader_(name, error);
}

GameObject* Engine::Find(std::string_view nameOrPath) const {
    bool isPath = nameOrPath.find('/') != std::string_view::npos;
    for (auto& o : objects_) {
        if (!o->activeInHierarchy_ || o->destroyRequested_) continue;
        if (isPath ? o->Path() == nameOrPath : o->name_ == nameOrPath) return o.get();
    }
    return nullptr;
}

std::vector<GameObject*> Engine::Roots(SceneSlot slot) const {
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (o->scene_ == slot && o->transform().parent() == nullptr) roots.push_back(o.get());
    return roots;
}

void Engine::SendApplicationPause(bool paused) {
    Application::isFocused = !paused;
    std::vector<Ref<Component>> live;
    for (Component* c : callees_[static_cast<std::size_t>(FrameCallback::ApplicationPause)])
        if (c != nullptr && c->live_) live.emplace_back(c);
    for (auto& r : live)
        if (Component* c = r.get()) Guarded(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
}

void Engine::Reset() {
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (o->transform().parent() == nullptr) roots.push_back(o.get());
    for (GameObject* r : roots) DestroyNow(*r);
    objects_.clear();
    for (const ComponentType* t : listedTypes_) {
        t->instances_.clear();
        t->hasInstances_ = false;
    }
    listedTypes_.clear();
    ++kindsVersion_;
    resetVersion_ = ++structureVersion_;  // never back to an earlier value: caches taken before stay stale
    for (auto& list : callees_) list.clear();
    calleesHaveHoles_ = false;
    pending_.clear();
    startQueue_.clear();
    if (runningSystems_ > 0)
        for (System& s : systems_) retiredSystems_.push_back(std::move(s.run));
    systems_.clear();
    ++systemRemovals_;
    delayed_.clear();
    doomed_.clear();
    scenePending_ = false;
    activeScene_.clear();
    sceneLoader_ = nullptr;
    fixedAccumulator_ = 0;
    Scheduler::Get().Clear();
    Time::Reset();
}

}  // namespace engine
