/*
 * Builds scene objects, adds components to them and searches them through the Transform hierarchy.
 * The object owns its components, and each one points back at it. Changes that matter to the
 * running scene are passed on to the Engine, in part only once the object is adopted. The searches
 * skip components already marked for destruction.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

// The Transform is put in directly, without AddComponent, which refuses that type and calls the
// Engine.
GameObject::GameObject(std::string name) : name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

// Popping from the back removes the newest component first and leaves the Transform at index 0,
// which goes with the vector itself.
GameObject::~GameObject() {
    // Components go first, while the object they point at still exists.
    while (components_.size() > 1) components_.pop_back();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Engine::Get().CreateObject(std::move(name), parent);
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    if (adopted_) Engine::Get().OnActivationChanged(*this);
}

Component* GameObject::AddComponent(const ComponentType& type) {
    if (type.IsA(Transform::StaticType())) {
        Log::Error("'" + name_ + "' already has a Transform");
        return transform_;
    }
    std::unique_ptr<Component> c = type.Create();
    if (!c) {
        Log::Error("Cannot add the abstract component " + type.Name() + " to '" + name_ + "'");
        return nullptr;
    }
    // The owner is set before the Engine hears of the component, so its callbacks can reach the
    // object.
    c->gameObject_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    ++componentChanges_;
    Engine::Get().OnComponentAdded(*raw);
    if (adopted_) Engine::Get().RegisterComponent(*raw);
    return raw;
}

Component* GameObject::GetComponent(const ComponentType& type) const {
    for (auto& c : components_)
        if (c->KnownType().IsA(type) && !c->IsDestroyRequested()) return c.get();
    return nullptr;
}

Component* GameObject::GetComponentInChildren(const ComponentType& type, bool includeInactive) const {
    // Before adoption activeInHierarchy_ is still false whatever the active flag says, so an
    // object not yet adopted is searched rather than taken for inactive.
    if (!includeInactive && !activeInHierarchy_ && adopted_) return nullptr;
    if (Component* c = GetComponent(type)) return c;
    for (Transform* child : transform_->children())
        if (Component* c = child->gameObject().GetComponentInChildren(type, includeInactive)) return c;
    return nullptr;
}

// `out` must not add or remove components on the object being walked, as that would invalidate the
// loop over components_.
void GameObject::CollectInChildren(const ComponentType& type, bool includeInactive,
                                   const std::function<void(Component*)>& out) const {
    if (!includeInactive && !activeInHierarchy_ && adopted_) return;
    for (auto& c : components_)
        if (c->KnownType().IsA(type) && !c->IsDestroyRequested()) out(c.get());
    for (Transform* child : transform_->children())
        child->gameObject().CollectInChildren(type, includeInactive, out);
}

Component* GameObject::GetComponentInParent(const ComponentType& type) const {
    for (const Transform* t = transform_; t != nullptr; t = t->parent())
        if (Component* c = t->gameObject().GetComponent(type)) return c;
    return nullptr;
}

std::string GameObject::Path() const {
    std::string path = name_;
    for (const Transform* t = transform_->parent(); t != nullptr; t = t->parent()) {
        path.insert(0, 1, '/');
        path.insert(0, t->gameObject().name());
    }
    return path;
}

}  // namespace engine
