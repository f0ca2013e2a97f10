#pragma once
// The tween facility: making tweens and handling them by target.
//
// Tweens run in Phase::AfterUpdate on the game clock (SetUpdate(true): the real clock). The
// tween system plugs itself into the frame when the first tween is made, and again after
// Engine::Reset, which drops every tween along with the systems; hosts may call Install() at
// start-up to fix the system's place among the AfterUpdate systems.
//
// A tween on an object (a transform, a fade on a sprite, anything given SetTarget) dies with
// it: once the object is destroyed the tween is killed without callbacks and never touches it
// again. Tweens that change the same property at the same time both write it, the later-made
// one last; Kill or Rewind the old ones first.
#include <concepts>
#include <cstddef>
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine {

class Transform;

// Sprite-like components whose alpha can be faded: either `Color color()` + `SetColor(Color)`
// or a public `Color color` member.
template <class T>
concept ColorAccessors = requires(T& t, Color c) {
    { t.color() } -> std::convertible_to<Color>;
    t.SetColor(c);
};
template <class T>
concept ColorMember = requires(T& t) {
    requires std::same_as<decltype((t.color)), Color&>;
};
template <class T>
concept Fadable = std::derived_from<T, Object> &&(ColorAccessors<T> || ColorMember<T>);

class Tweens {
public:
    static Tween Move(Transform& transform, Vec3 worldPosition, float duration);
    static Tween MoveLocal(Transform& transform, Vec3 localPosition, float duration);
    static Tween Scale(Transform& transform, Vec3 localScale, float duration);
    static Tween Scale(Transform& transform, float uniformScale, float duration);
    // To a world rotation, the short way round.
    static Tween Rotate(Transform& transform, Vec3 eulerDegrees, float duration);
    static Tween RotateLocal(Transform& transform, Vec3 eulerDegrees, float duration);
    // Added to the rotation it has when it starts, about its own axes; any angle, 720° spins twice.
    static Tween RotateBy(Transform& transform, Vec3 eulerDegrees, float duration);
    // Swings the local scale by `punch` and back: the first swing reaches start + punch, each
    // later one is weaker, the ones towards the other side are scaled by `elasticity` (0: never
    // below the start), and it ends exactly on the start scale. `vibrato` is back-and-forth
    // swings per second. Runs linearly unless SetEase says otherwise (the swing is its easing).
    static Tween PunchScale(Transform& transform, Vec3 punch, float duration, int vibrato = 10,
                            float elasticity = 1);

    // A float through a getter and a setter; the start value is read when the tween starts.
    // Tie it to the object the functions reach with SetTarget.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                    float duration);
    // Alpha fades, tied to `owner`.
    static Tween Fade(const Object& owner, std::function<float()> getAlpha,
                      std::function<void(float)> setAlpha, float alpha, float duration);
    // `color` must live inside `owner` (a member of the component).
    static Tween Fade(const Object& owner, Color& color, float alpha, float duration);
    template <Fadable T>
    static Tween Fade(T& sprite, float alpha, float duration);

    static Sequence NewSequence();

    // Every top-level tween on `target` (or on a component of it, when it is a GameObject),
    // sequences with a child on it included. Answer how many were affected.
    static int Kill(const Object& target, bool complete = false);
    // Back to their start values. Auto-kill tweens are killed afterwards (made to be replayed
    // by nobody, they would pile up); SetAutoKill(false) ones stay, paused, for Restart.
    static int Rewind(const Object& target);
    static bool IsTweening(const Object& target);
    static void KillAll();
    static std::size_t ActiveCount();  // top-level tweens and sequences

    static void Install();
};

template <Fadable T>
Tween Tweens::Fade(T& sprite, float alpha, float duration) {
    if constexpr (ColorMember<T>) {
        return Fade(sprite, sprite.color, alpha, duration);
    } else {
        T* s = &sprite;  // reached only while the tween, tied to it, is alive
        return Fade(
            sprite, [s] { return static_cast<Color>(s->color()).a; },
            [s](float a) {
                Color c = s->color();
                c.a = a;
                s->SetColor(c);
            },
            alpha, duration);
    }
}

}  // namespace engine
