#pragma once
// The engine: owns the objects of the scenes, runs the frame, defers destruction and scene
// loads. One per process, on the main thread.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

// Points in the frame where engine modules (physics, tweens, animators, the host) plug in; the
// order of the systems inside a phase is one table in Engine.cpp (kSystemOrder).
enum class Phase : std::uint8_t {
    FrameStart,   // after the clocks advance: main-thread messages, finished HTTP requests, input
    FixedStep,    // after each round of FixedUpdate: the physics step and trigger callbacks
    AfterUpdate,  // after Update and the routine phase: agents, animators, particles, tweens
    Render,       // after LateUpdate: the host draws
    FrameEnd,     // after deferred destroys and scene loads: the preference store commits
};

// Process-wide settings that a scene reload does not restore.
struct Application {
    static constexpr int kNeverSleep = -1;
    static constexpr Vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};
    static int targetFrameRate;  // -1: the platform default
    static int sleepTimeout;     // kNeverSleep keeps the screen awake
    static bool audioPause;      // true pauses all audio
    static Vec3 gravity;         // [Units: m/s²]
    static bool isFocused;
};

// A detached object tree, not in any scene: what loaders build and templates keep.
// objects[0] is the root; parent links are set, ownership is flat.
struct ObjectTree {
    std::vector<std::unique_ptr<GameObject>> objects;
    GameObject* root() const { return objects.empty() ? nullptr : objects.front().get(); }
    GameObject* Add(std::string name, GameObject* parent);
};

class Engine {
public:
    // Inline: game code asks for it everywhere.
    static Engine& Get() {
        static Engine engine;
        return engine;
    }

    // One frame. `realDelta` is the real time since the last frame [seconds].
    void Tick(double realDelta);

    using SystemId = std::uint64_t;
    SystemId AddSystem(Phase phase, std::string name, std::function<void()> run);
    void RemoveSystem(SystemId id);
    bool HasSystem(SystemId id) const;
    // Grows whenever a system is removed (Reset included): a module that found its system there
    // may take it as still there while this stays the same.
    std::uint64_t SystemRemovals() const { return systemRemovals_; }

    // Objects. New objects are woken at once when active.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Takes a detached tree (made by a loader) into `slot`; wake = false leaves waking to the
    // caller, so a scene can wake all of its objects before any of them starts.
    GameObject* Adopt(ObjectTree tree, SceneSlot slot, Transform* parent = nullptr, bool wake = true);
    void Wake(GameObject& root);

    // A copy of `original` (a live object or a template); references inside the copied
    // hierarchy point into the copy. worldPositionStays=false keeps the original's local placement
    // under the new parent.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr,
                            bool worldPositionStays = false);
    GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                            Transform* parent = nullptr);
    // A detached copy, not yet in any scene (templates are built this way).
    ObjectTree CloneDetached(const GameObject& original);
    // The same into `root`, an object of the caller's: it takes the original's components, tag,
    // layer and placement (keeping its name and active flag), and copies of the original's
    // children, listed in `made`, go below it. References to the original now point at `root`.
    void CloneInto(const GameObject& original, GameObject& root, ObjectTree& made);
    // Builds the contents a loader left unbuilt (GameObject::DeferContents) now; the engine does
    // this itself when such an object first becomes active in the hierarchy and before it is
    // copied. False when the build failed: the error is logged once and the object stays empty.
    bool BuildContents(GameObject& object);
    // Marks a detached tree as a template: never adopted, never ticked, copied by Instantiate.
    static void MarkTemplate(ObjectTree& tree);

    void Destroy(GameObject* object, float delaySeconds = 0);
    void Destroy(Component* component, float delaySeconds = 0);
    void DestroyImmediate(GameObject* object);
    void DontDestroyOnLoad(GameObject* object);

    // Deferred to the end of the frame; the loader builds the named scene's objects.
    void LoadScene(std::string name);
    using SceneLoader = std::function<bool(const std::string& name, std::string& error)>;
    void SetSceneLoader(SceneLoader loader) { sceneLoader_ = std::move(loader); }
    // Immediately: unloads the active scene and loads `name` (hosts use it for the first scene).
    bool LoadSceneNow(const std::string& name, std::string& error);
    const std::string& activeSceneName() const { return activeScene_; }

    GameObject* Find(std::string_view nameOrPath) const;  // active objects only
    std::vector<GameObject*> Roots(SceneSlot slot) const;
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }
    // Both read the kept lists of the classes derived from T, in the order of Objects() and of
    // each object's components: as the scan over every object would find them, without the scan.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        std::vector<Component*> scratch;
        for (Component* c : Instances(T::StaticType(), scratch))
            if ((includeInactive || c->gameObject().activeInHierarchy()) && !c->IsDestroyRequested())
                return static_cast<T*>(c);
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        std::vector<Component*> scratch;
        for (Component* c : Instances(T::StaticType(), scratch))
            if (includeInactive || c->gameObject().activeInHierarchy()) out.push_back(static_cast<T*>(c));
        return out;
    }
    // The components of `type` or a class derived from it on the objects of Objects(), in that
    // order (destroy-requested ones included): one class's kept list itself, or several merged
    // into `scratch`.
    std::span<Component* const> Instances(const ComponentType& type, std::vector<Component*>& scratch) const;

    void SendApplicationPause(bool paused);

    // Drops every object, routine, scheduled call and system; resets the clocks (tests, hosts).
    void Reset();

    // Component bookkeeping, called by GameObject and Component.
    void OnActivationChanged(GameObject& root);
    void OnEnabledChanged(Component& c);
    void RegisterComponent(Component& c);
    void OnComponentAdded(Component& c);

    // Changes whenever an object or a component comes or goes, or an object's activeInHierarchy
    // changes: while it stays the same, FindObjectsOfType finds the same list (see ObjectsOfType).
    std::uint64_t StructureVersion() const { return structureVersion_; }
    // The same for the objects of one class only: FindObjectsOfType<T> finds the same list while
    // TypeVersion(T::StaticType()) stays the same, whatever happens to objects of other classes.
    std::uint64_t TypeVersion(const ComponentType& type) const {
        return std::max(type.LastChange(), resetVersion_);
    }

private:
    Engine() = default;
    struct System {
        SystemId id;
        Phase phase;
        std::string name;
        std::unique_ptr<std::function<void()>> run;  // stays put while the list grows
    };
    void RunSystems(Phase phase);
    template <class Fn>
    void RunCallback(FrameCallback which, const char* name, const Fn& call);
    void StartPass();
    void MergePending();
    void SetLive(Component& c, bool live);
    void ApplyActivation(GameObject& o, bool parentActive);
    void ProcessDestroys();
    void DestroyNow(GameObject& root);
    void DestroyComponentNow(Component& c);
    void UnloadActiveScene();
    void AdoptTree(GameObject& o, SceneSlot slot);
    GameObject* Place(ObjectTree tree, Transform* parent);
    void Clone(const GameObject& original, GameObject* into, ObjectTree& tree);
    void BuildUnbuiltIn(const GameObject& root);
    // The kept per-class lists: a component is listed while its object is in objects_.
    void List(Component& c);
    void Unlist(Component& c);
    void ListObject(GameObject& o);  // at its listOrder_, already set
    static bool ListedBefore(const Component* a, const Component* b);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::uint64_t structureVersion_ = 1;
    std::uint64_t resetVersion_ = 1;  // every class's lists are stale after a Reset
    // objects_ is sorted by GameObject::listOrder_; appended objects take nextListOrder_ and
    // steps of kListGap leave room for contents built in between.
    static constexpr std::uint64_t kListGap = std::uint64_t{1} << 20;
    std::uint64_t nextListOrder_ = kListGap;
    std::vector<const ComponentType*> listedTypes_;  // the classes with a kept list
    std::uint64_t kindsVersion_ = 1;                 // grows with listedTypes_ and at Reset
    // A new structure version, recorded on the classes of the components of `objects`.
    template <class Range>
    void MarkChanged(const Range& objects);
    // Per frame callback, the components whose class overrides it, sorted by (execution order,
    // creation). Destruction only blanks entries (a pass may be walking the list); the next
    // Start pass compacts them.
    std::array<std::vector<Component*>, kFrameCallbackCount> callees_;
    bool calleesHaveHoles_ = false;
    std::vector<Component*> pending_;  // added since the last Start pass
    std::vector<Ref<Component>> startQueue_;
    std::vector<System> systems_;
    int runningSystems_ = 0;                                              // depth of system runs under way
    std::vector<std::unique_ptr<std::function<void()>>> retiredSystems_;  // removed while running
    SystemId nextSystem_ = 1;
    std::uint64_t systemRemovals_ = 0;
    std::uint64_t nextCreation_ = 1;

    struct DelayedDestroy {
        double due;
        RefBase target;
    };
    std::vector<DelayedDestroy> delayed_;
    std::vector<RefBase> doomed_;

    std::string pendingScene_;
    bool scenePending_ = false;
    std::string activeScene_;
    SceneLoader sceneLoader_;
    double fixedAccumulator_ = 0;
};

// FindObjectsOfType<T>() for code that asks every frame: the kept lists are read again only when
// objects of class T (or derived from it) have come, gone or changed activation since the last call.
template <class T>
class ObjectsOfType {
public:
    const std::vector<T*>& Get() {
        const Engine& e = Engine::Get();
        if (std::uint64_t now = e.TypeVersion(T::StaticType()); version_ != now) {
            found_ = e.FindObjectsOfType<T>();
            version_ = now;
        }
        return found_;
    }

private:
    std::vector<T*> found_;
    std::uint64_t version_ = 0;  // the engine's versions start at 1
};

// Short forms used by game code.
inline GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr) {
    return Engine::Get().Instantiate(original, parent);
}
inline GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                               Transform* parent = nullptr) {
    return Engine::Get().Instantiate(original, position, rotation, parent);
}
inline void Destroy(GameObject* o, float delay = 0) {
    Engine::Get().Destroy(o, delay);
}
inline void Destroy(Component* c, float delay = 0) {
    Engine::Get().Destroy(c, delay);
}

}  // namespace engine
