#pragma once
// How the runner answers the game's offers (--offers): "accept" presses every offer's video
// button (or its only button) and taps the flying rewards, "decline" presses "No thanks" (or
// the only button) and lets flying rewards fly by, "ignore" leaves every popup alone. A share
// between 0 and 1 accepts each offer and each flying reward with that probability, else
// declines it; the draws come from a stream of the policy's own, so how offers are answered
// never shifts the game's random numbers. In every answering mode the small popups (welcome
// back, cash received, no connection) are closed. Every mode counts the offers shown.
//
// It reads the popups from the play screen and tells the controls apart by the operations the
// scene binds them to, so it presses what a player would press. Each popup is answered once,
// a moment after it appears. Nothing is pressed while a full-screen ad covers the game, and no
// video is asked for while an earlier one has not answered yet.
#include <cstdint>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}

namespace sim {

class OfferPolicy {
public:
    enum class Mode { Accept, Decline, Ignore, Share };
    static std::optional<Mode> Parse(std::string_view text);

    static constexpr double kReactionSeconds = 0.5;  // [seconds] from a popup's appearance to the press
    static constexpr double kRetrySeconds = 2.0;     // a small popup still up this long after its press

    explicit OfferPolicy(Mode mode) : mode_(mode) {}
    // Accepts with probability `share`: 1 answers as Accept does, 0 as Decline.
    OfferPolicy(double share, std::uint64_t seed);
    Mode mode() const { return mode_; }

    // Presses what the mode says on the popups that have been up long enough. `now` is the
    // run's clock [seconds].
    void BeforeFrame(double now);
    // An offer holds the avatar: its popup is open, a claimed video has not answered yet, or
    // an ad covers the screen.
    static bool Holding();
    // The joystick the bot chose for this frame; a still one is nudged when a closed popup
    // waits for the player's next move to let the avatar go.
    engine::Vec2 Steer(engine::Vec2 stick) const;

    struct Stats {
        int accepted = 0;   // video buttons pressed
        int declined = 0;   // "No thanks" pressed
        int continued = 0;  // an offer's only button (no video offered) pressed
        int closed = 0;     // small popups closed
        int flyingTapped = 0;
        int shown = 0;        // offer popups that appeared (those with a video and those without)
        int flyingShown = 0;  // flying rewards that appeared
    };
    const Stats& stats() const { return stats_; }

private:
    enum class Kind { Offer, Info, Flying };
    struct Seen {
        engine::Ref<engine::GameObject> popup;
        double since = 0;
        double pressed = -1;  // when it was answered; -1 not yet
        bool accept = false;  // an offer or flying reward: what the player chose on seeing it
    };
    void Consider(engine::GameObject* popup, Kind kind, double now);
    bool Answer(engine::GameObject& popup, Kind kind, bool accept);

    // Accept and Decline always answer the same; Share draws.
    bool Accepts();

    Mode mode_;
    double share_ = 0;
    std::mt19937_64 draws_;
    std::vector<Seen> seen_;
    Stats stats_;
};

}  // namespace sim
