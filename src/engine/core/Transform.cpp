/*
 * Keeps an object's placement as local values under an optional parent and works out the world
 * values on demand. Each world getter stores its result and marks it with a bit in known_; Moved
 * clears those bits for the whole subtree, so a write to a local value or to the parent link has
 * to be followed by Moved. The world setters convert into the parent's space and then go through
 * the local setters, which call Moved when the value differs.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

void Transform::Fields(FieldVisitor& v) {
    // Transforms are always enabled; only placement is described.
    Field(v, "localPosition", localPosition_);
    Field(v, "localRotation", localRotation_);
    Field(v, "localScale", localScale_);
    Moved();  // a loader or the inspector may have written them
}

// Visits every descendant without stopping early, because moves_ has to grow in each of them for
// readers that compare counts. One call therefore costs the size of the subtree.
void Transform::Moved() {
    known_ = 0;
    ++moves_;
    for (Transform* c : children_) c->Moved();
}

Vec3 Transform::position() const {
    if ((known_ & kPosition) == 0) {
        worldPosition_ = parent_ != nullptr ? parent_->TransformPoint(localPosition_) : localPosition_;
        known_ |= kPosition;
    }
    return worldPosition_;
}

Quat Transform::rotation() const {
    if ((known_ & kRotation) == 0) {
        // Normalised at each level so that rounding errors do not build up along a deep chain.
        worldRotation_ =
            parent_ != nullptr ? (parent_->rotation() * localRotation_).Normalized() : localRotation_;
        known_ |= kRotation;
    }
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    if ((known_ & kScale) == 0) {
        worldScale_ = parent_ != nullptr ? Scale(parent_->lossyScale(), localScale_) : localScale_;
        known_ |= kScale;
    }
    return worldScale_;
}

void Transform::SetPosition(Vec3 world) {
    SetLocalPosition(parent_ != nullptr ? parent_->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(Quat world) {
    SetLocalRotation(parent_ != nullptr ? (parent_->rotation().Inverse() * world).Normalized() : world);
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    // Scale first, then rotation, then offset: with scale 2, no rotation and position (5,0,0), the
    // point (1,0,0) becomes (7,0,0).
    Vec3 p = localPosition_ + localRotation_ * Scale(localScale_, local);
    return parent_ != nullptr ? parent_->TransformPoint(p) : p;
}

// Runs TransformPoint backwards, undoing the topmost parent first and this transform last. An axis
// scaled to about 0 cannot be divided back, so it yields 0.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ != nullptr ? parent_->InverseTransformPoint(world) : world;
    Vec3 r = localRotation_.Inverse() * (p - localPosition_);
    auto safe = [](float a, float s) { return std::fabs(s) > 1e-8f ? a / s : 0.0f; };
    return {safe(r.x, localScale_.x), safe(r.y, localScale_.y), safe(r.z, localScale_.z)};
}

void Transform::LookAt(Vec3 worldTarget, Vec3 worldUp) {
    Vec3 d = worldTarget - position();
    // Closer than 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (d.SqrLength() < 1e-12f) return;
    SetRotation(Quat::LookRotation(d, worldUp));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent != nullptr && parent->IsChildOf(*this)) return;  // would make a cycle
    // Read before the link changes; afterwards these getters would answer for the new parent.
    Vec3 p = position();
    Quat r = rotation();
    Vec3 s = lossyScale();
    if (parent_ != nullptr) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    Moved();
    if (worldPositionStays) {
        SetPosition(p);
        SetRotation(r);
        Vec3 ps = parent_ != nullptr ? parent_->lossyScale() : Vec3::One();
        // A world scale of 2 under a parent scale of 4 becomes a local 0.5. Under a parent scale
        // of about 0 the world value itself is kept as the local one.
        auto safe = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : a; };
        SetLocalScale({safe(s.x, ps.x), safe(s.y, ps.y), safe(s.z, ps.z)});
    }
    Engine& engine = Engine::Get();
    if (gameObject().adopted_) engine.OnActivationChanged(gameObject());
}

// Descends one name per step. An empty path returns this transform and "A/" finds A. Among
// children of the same name the first wins, and the search does not go back to try another.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty() && t != nullptr) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        t = next;
    }
    return const_cast<Transform*>(t);
}

// A transform counts as a child of itself, since the walk starts at this.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_)
        if (t == &other) return true;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return *t;
}

}  // namespace engine
