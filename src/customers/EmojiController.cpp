/*
 * Plays a run of emoji bubbles on a throwaway copy of the object. ShowEmojis starts the Show
 * coroutine, which makes the copy and then, bubble by bubble, resets the renderer, picks a sprite
 * through RandomEmojiIndex and lets Bubble start the tweens it waits for. The component stores
 * nothing about a run, so runs under way together do not disturb each other.
 */
#include "customers/EmojiController.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"

namespace game {

void EmojiController::Describe(engine::ComponentType& t) { t.Method("ShowEmojis", &EmojiController::ShowEmojis); }

void EmojiController::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "Emojis", Emojis);
}

// Range leaves out its upper bound: five sprites give Range(0, 4), so 0 to 3, and the max keeps a
// single sprite at Range(0, 1), so 0.
int EmojiController::RandomEmojiIndex(int count) { return engine::Random::Range(0, std::max(1, count - 1)); }

void EmojiController::ShowEmojis() { StartCoroutine(Show()); }

namespace {

void Bubble(engine::SpriteRenderer& renderer, engine::Vec3 origin) {
    using engine::Tweens;
    engine::Transform& t = renderer.transform();
    engine::Vec3 side = engine::Vec3::Right() *
                        engine::Random::Range(-EmojiController::kSideSpread, EmojiController::kSideSpread);
    Tweens::Move(t, origin + engine::Vec3::Up() * EmojiController::kRise + side, EmojiController::kBubbleTime);
    Tweens::NewSequence()
        .Append(Tweens::Fade(renderer, EmojiController::kHoldAlpha,
                             EmojiController::kBubbleTime - EmojiController::kFadeOutTime))
        .Append(Tweens::Fade(renderer, 0, EmojiController::kFadeOutTime));
}

}  // namespace

engine::Routine EmojiController::Show() {
    // RandomEmojiIndex returns 0 even for an empty list, so without this exit the sprite lookup
    // below would read past the end.
    if (Emojis.empty()) {
        engine::Log::Error("EmojiController '" + gameObject().Path() + "': no emoji sprites to show");
        co_return;
    }
    engine::GameObject* made = engine::Instantiate(gameObject(), transform().position(), engine::Quat::Identity());
    engine::Ref<engine::GameObject> copy = made;
    // Should this routine stop early (the customer's emoji object destroyed or hidden), the
    // copy still goes once its bubbles would have ended.
    engine::Destroy(made, kBubbleTime * kBubbles);
    engine::Ref<engine::SpriteRenderer> renderer = made->GetComponentInChildren<engine::SpriteRenderer>(true);
    if (!renderer) {
        engine::Log::Error("EmojiController '" + gameObject().Path() + "': no sprite renderer under the emoji object");
        engine::Destroy(made);
        co_return;
    }
    engine::Vec3 origin = made->transform().position();

    for (int i = 0; i < kBubbles; ++i) {
        // Fetched again for each bubble, since the copy may have been destroyed while the
        // coroutine was waiting.
        engine::SpriteRenderer* r = renderer.get();
        if (r == nullptr) co_return;
        if (i > 0) {
            // The move is tied to the transform and the fades to the renderer, so both are stopped
            // before the reset; a tween still finishing could otherwise overwrite the new position
            // or colour.
            engine::Tweens::Kill(r->transform());
            engine::Tweens::Kill(*r);
            r->transform().SetLocalPosition(engine::Vec3::Zero());
            r->SetColor(engine::Color{1, 1, 1, 1});
        }
        r->SetSprite(Emojis[static_cast<std::size_t>(RandomEmojiIndex(static_cast<int>(Emojis.size())))]);
        r->SetEnabled(true);
        Bubble(*r, origin);
        co_await engine::WaitSeconds{kBubbleTime};
    }
    if (engine::GameObject* c = copy.get()) engine::Destroy(c);
}

}  // namespace game
