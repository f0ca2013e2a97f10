#pragma once
// A customer's reaction to a performance: three emoji bubbles in a row, each rising about two
// units and fading over 1.25 s. Each reaction works on its own copy of the emoji object, left
// in the world where the performance started, so the customer can walk on and reactions may
// overlap; the emoji object itself is never changed. The copy's first sprite renderer (in its
// children) draws the bubbles.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace game {

class EmojiController final : public engine::Component {
    MANSION_COMPONENT(EmojiController, engine::Component)

public:
    static constexpr float kBubbleTime = 1.25f;  // [seconds] per bubble
    static constexpr int kBubbles = 3;
    static constexpr float kRise = 2;            // [units]
    static constexpr float kSideSpread = 1;      // [units] either way along world right
    static constexpr float kHoldAlpha = 0.75f;
    static constexpr float kFadeOutTime = 0.2f;  // [seconds] at the end of each bubble

    static void Describe(engine::ComponentType& t);
    void Fields(engine::FieldVisitor& v) override;

    void ShowEmojis();
    engine::Routine Show();

    // Index of the next bubble's sprite: 0 .. count - 2, so the list's last sprite never shows
    // (0 for a single sprite).
    static int RandomEmojiIndex(int count);

    std::vector<std::string> Emojis;  // sprite names; at least one
};

}  // namespace game
