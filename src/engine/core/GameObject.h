#pragma once
// A scene object: name, tag, layer, active flag, a Transform and its components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

// Scenes an object can belong to. Templates are kept out of every frame.
enum class SceneSlot : std::uint8_t { Active, Persistent, Template };

class GameObject;
struct ObjectTree;

// The contents of an object that a loader leaves unbuilt until they are needed: a part of a
// scene that may never be shown (a level layout that is not played) then costs nothing.
class DeferredContents {
public:
    virtual ~DeferredContents() = default;
    // Adds components to `object` and builds the objects below it, each listed in `made`. On
    // false the engine takes back everything added and reports `error`.
    virtual bool Build(GameObject& object, ObjectTree& made, std::string& error) = 0;
};

class GameObject final : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    // Creates a root object in the active scene (or `parent`'s scene) and wakes it.
    static GameObject* Create(std::string name, Transform* parent = nullptr);

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int l) { layer_ = l; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    // False while the object is a stand-in for contents still to be built: it has its name, tag,
    // layer, active flag and placement, but no components or children yet. The engine builds
    // them when the object first becomes active in the hierarchy, and before it is copied.
    bool IsBuilt() const { return deferred_ == nullptr; }
    // For loaders, before the object is adopted.
    void DeferContents(std::unique_ptr<DeferredContents> contents) { deferred_ = std::move(contents); }

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    SceneSlot scene() const { return scene_; }

    // Adding wakes the component when the object is active in the hierarchy.
    Component* AddComponent(const ComponentType& type);
    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(T::StaticType()));
    }

    Component* GetComponent(const ComponentType& type) const;
    template <class T>
    T* GetComponent() const {
        return static_cast<T*>(GetComponent(T::StaticType()));
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (c->KnownType().IsA(T::StaticType())) out.push_back(static_cast<T*>(c.get()));
        return out;
    }
    // Depth first, this object first; inactive objects only when asked.
    Component* GetComponentInChildren(const ComponentType& type, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return static_cast<T*>(GetComponentInChildren(T::StaticType(), includeInactive));
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(T::StaticType(), includeInactive,
                          [&out](Component* c) { out.push_back(static_cast<T*>(c)); });
        return out;
    }
    Component* GetComponentInParent(const ComponentType& type) const;
    template <class T>
    T* GetComponentInParent() const {
        return static_cast<T*>(GetComponentInParent(T::StaticType()));
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Moves on whenever a component is added to the object or taken off it, so that what is
    // kept about its components elsewhere (physics' trigger handlers) can tell it is stale.
    std::uint32_t componentChanges() const { return componentChanges_; }

    // "Root/Child/Grandchild" from the scene roots.
    std::string Path() const;

private:
    friend class Engine;
    friend class Transform;
    void CollectInChildren(const ComponentType& type, bool includeInactive,
                           const std::function<void(Component*)>& out) const;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set when the engine adopts the object
    SceneSlot scene_ = SceneSlot::Active;
    bool adopted_ = false;            // registered with the engine's object lists
    bool listed_ = false;             // in the engine's object list
    std::uint64_t listOrder_ = 0;     // grows along the engine's object list
    Transform* transform_ = nullptr;  // components_[0]
    std::vector<std::unique_ptr<Component>> components_;
    std::uint32_t componentChanges_ = 0;
    std::unique_ptr<DeferredContents> deferred_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

}  // namespace engine
