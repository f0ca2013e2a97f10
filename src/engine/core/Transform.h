#pragma once
// Placement of an object: local position, rotation and scale under an optional parent.
// World values are computed on request by walking up the parents and kept until this transform
// or one above it moves (agents, look-ats and the physics read placements many times a frame;
// most objects never move).
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Transform final : public Component {
    MANSION_COMPONENT(Transform, Component)

public:
    void Fields(FieldVisitor& v) override;

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    // Setting the value already there moves nothing: agents and look-ats set every frame what
    // mostly has not changed, and a move re-places everything below (physics re-reads each).
    // Bits are compared, so -0 against 0 and NaN still count as a change.
    void SetLocalPosition(Vec3 p) {
        if (SameBits(p, localPosition_)) return;
        localPosition_ = p;
        Moved();
    }
    void SetLocalRotation(Quat q) {
        if (SameBits(q, localRotation_)) return;
        localRotation_ = q;
        Moved();
    }
    void SetLocalScale(Vec3 s) {
        if (SameBits(s, localScale_)) return;
        localScale_ = s;
        Moved();
    }
    Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(Vec3 world);
    void SetRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }

    Vec3 forward() const { return rotation() * Vec3::Forward(); }
    Vec3 right() const { return rotation() * Vec3::Right(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Inverse() * world; }
    void LookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::Up());
    void Translate(Vec3 worldOffset) { SetPosition(position() + worldOffset); }
    void Rotate(Vec3 eulerDegrees) { SetLocalRotation(localRotation_ * Quat::Euler(eulerDegrees)); }

    Transform* parent() const { return parent_; }
    // worldPositionStays keeps the world placement; false keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    Transform* GetChild(std::size_t i) const { return children_.at(i); }
    // "Child/Grandchild" below this transform; nullptr when absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;
    Transform& root();

    // Grows whenever this transform or one above it moves: a reader that keeps a copy of the
    // world placement compares it with the count it read the copy at.
    std::uint32_t moves() const { return moves_; }

    // One listener (the physics) can ask to hear of a transform's next move, its own or one
    // above it, instead of polling moves() on every transform it keeps: the next move calls the
    // listener once and clears the request.
    using MoveListener = void (*)(Transform& moved);
    static void SetMoveListener(MoveListener listener) { moveListener_ = listener; }
    void NotifyNextMove() { notifyMove_ = true; }
    void CancelMoveNotice() { notifyMove_ = false; }

private:
    friend class Engine;
    template <class T>
    static bool SameBits(const T& a, const T& b) {
        static_assert(sizeof(T) % sizeof(float) == 0, "floats only, no padding");
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
    // The placement changed: the world values of this transform and everything below it are
    // computed again when next asked for.
    void Moved();

    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::One();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    enum Known : std::uint8_t { kPosition = 1, kRotation = 2, kScale = 4 };
    mutable std::uint8_t known_ = 0;
    std::uint32_t moves_ = 0;
    bool notifyMove_ = false;
    static inline MoveListener moveListener_ = nullptr;
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    mutable Vec3 worldScale_;
};

}  // namespace engine
