/*
 * Answers the play screen's popups by pressing their buttons, a frame at a time. BeforeFrame
 * passes every popup it knows to Consider, which keeps one record per popup on screen, settles
 * accept or decline when it first sees one and, after the reaction time, has Answer pick a button
 * by its role. Those records carry all state between frames: once a popup leaves the hierarchy its
 * record goes, so its next appearance is counted and decided afresh. Steer works from the
 * UIManager's flags instead.
 */
#include "OfferPolicy.h"

#include <algorithm>
#include <string>

#include "engine/adnet/AdNet.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "services/sdk/SDKWrapper.h"
#include "ui/UIManager.h"

namespace sim {

using engine::Button;
using engine::GameObject;

namespace {

enum class Role { None, Claim, NoThanks, Close };

// What a control does, by the operations it is bound to.
Role RoleOf(const Button& button) {
    // The first bound call that matches decides. Suffixes are tested before the "Close" prefix, so
    // a method named "CloseNoThanksButton" would count as NoThanks.
    for (const engine::ButtonCall& call : button.onClick) {
        const std::string& m = call.method;
        if (m.ends_with("ClaimButton")) return Role::Claim;
        if (m.ends_with("NoThanksButton")) return Role::NoThanks;
        if (m.starts_with("Close") || m == "Hide") return Role::Close;
    }
    return Role::None;
}

bool AdOnScreen() {
    return engine::AdNet::IsInstalled() && engine::AdNet::screen().IsShowing();
}

// A rewarded video was asked for and its outcome has not come back.
bool VideoPending() {
    const sdk::SDKWrapper* ads = sdk::SDKWrapper::Instance.get();
    return ads != nullptr && !(ads->RewardedFinishedAction.Empty() && ads->RewardedSkippedAction.Empty() &&
                               ads->RewardedFailedAction.Empty());
}

// Presses `button` and says so in the log, so a run can be read back.
bool Press(Button* button) {
    // Takes null so that Find's result can be passed straight in. A refused click counts as no
    // press, which leaves the popup unanswered.
    if (button == nullptr || !button->Click()) return false;
    engine::Log::Info("OfferPolicy: pressed " + button->gameObject().Path());
    return true;
}

Button* Find(const std::vector<Button*>& buttons, Role role) {
    auto it = std::find_if(buttons.begin(), buttons.end(), [role](Button* b) { return RoleOf(*b) == role; });
    return it != buttons.end() ? *it : nullptr;
}

}  // namespace

std::optional<OfferPolicy::Mode> OfferPolicy::Parse(std::string_view text) {
    if (text == "accept") return Mode::Accept;
    if (text == "decline") return Mode::Decline;
    if (text == "ignore") return Mode::Ignore;
    return std::nullopt;
}

// A share at or past either end becomes a fixed mode and never draws; 0.3 stays Share.
OfferPolicy::OfferPolicy(double share, std::uint64_t seed)
    : mode_(share >= 1   ? Mode::Accept
            : share <= 0 ? Mode::Decline
                         : Mode::Share),
      share_(share),
      // Apart from the game's stream, which the same seed starts.
      draws_(seed ^ 0x6f66666572732121ull) {}

bool OfferPolicy::Accepts() {
    // The shift leaves a whole number below 2^53, so the product stays below 1. A draw of 2^63
    // becomes 0.5: accepted at a share of 0.75, declined at 0.25.
    if (mode_ != Mode::Share) return mode_ == Mode::Accept;
    // 53 random bits as a number in [0, 1): the same on every standard library.
    return static_cast<double>(draws_() >> 11) * 0x1.0p-53 < share_;
}

bool OfferPolicy::Holding() {
    return (game::UIManager::isPopupActive && !game::UIManager::isPopupClosed) || AdOnScreen();
}

engine::Vec2 OfferPolicy::Steer(engine::Vec2 stick) const {
    // Only a stick of exactly zero is replaced; any movement the bot chose passes through.
    if (mode_ == Mode::Ignore) return stick;
    bool waitingForMove = game::UIManager::isPopupActive && game::UIManager::isPopupClosed;
    return waitingForMove && stick == engine::Vec2{} ? engine::Vec2{0, 1} : stick;
}

void OfferPolicy::BeforeFrame(double now) {
    // Returns before any record is made, so a popup that appears under an ad starts its reaction
    // time when the ad is gone.
    if (AdOnScreen()) return;
    game::UIManager* ui = game::UIManager::Instance.get();
    // Runs before the null check, so stale records go even while there is no UIManager.
    std::erase_if(seen_, [](const Seen& s) { return !s.popup || !s.popup->activeInHierarchy(); });
    if (ui == nullptr) return;
    // With Share, the order of these lists is the order of the draws for popups first seen in the
    // same frame; reordering them changes which offers a given seed accepts.
    for (GameObject* p :
         {ui->girlPopup.get(), ui->noMoneyLeftPopup.get(), ui->vipPopup.get(), ui->goldBarPopup.get()})
        Consider(p, Kind::Offer, now);
    for (GameObject* p :
         {ui->welcomeBackPopup.get(), ui->coinInformationPopup.get(), ui->noInternetConnectionPopup.get()})
        Consider(p, Kind::Info, now);
    for (const auto& flying : ui->flyingUpgradables) Consider(flying.get(), Kind::Flying, now);
}

void OfferPolicy::Consider(GameObject* popup, Kind kind, double now) {
    if (popup == nullptr || !popup->activeInHierarchy()) return;
    auto it =
        std::find_if(seen_.begin(), seen_.end(), [popup](const Seen& s) { return s.popup.get() == popup; });
    // The choice is drawn on first sight, not at the press, so each appearance uses one draw
    // however many frames the answer takes.
    if (it == seen_.end()) {
        Seen seen{popup, now, -1, false};
        if (kind == Kind::Offer) ++stats_.shown;
        if (kind == Kind::Flying) ++stats_.flyingShown;
        if (kind != Kind::Info && mode_ != Mode::Ignore) seen.accept = Accepts();
        seen_.push_back(std::move(seen));
        return;
    }
    // Ignore only counts; a flying reward the player passes up is let fly by.
    if (mode_ == Mode::Ignore || (kind == Kind::Flying && !it->accept)) return;
    if (now - it->since < kReactionSeconds) return;
    // An offer is answered once: its popup stays up while the video plays and while it closes.
    // A small popup shown again while it was closing is closed again.
    bool retry = kind == Kind::Info && it->pressed >= 0 && now - it->pressed > kRetrySeconds;
    // A small popup pressed at 12.0 and still up is pressed again only after 14.0, and a
    // successful retry restarts that wait.
    if (it->pressed >= 0 && !retry) return;
    // Only a successful press is stamped; otherwise the next frame tries again.
    if (Answer(*popup, kind, it->accept)) it->pressed = now;
}

bool OfferPolicy::Answer(GameObject& popup, Kind kind, bool accept) {
    std::vector<Button*> buttons;
    // Hidden or disabled controls are left out, so a button that becomes usable later is found by
    // a later attempt.
    for (Button* b : popup.GetComponentsInChildren<Button>())
        if (b->isActiveAndEnabled() && b->interactable) buttons.push_back(b);
    switch (kind) {
        case Kind::Flying:
            if (VideoPending()) return false;
            if (Press(Find(buttons, Role::Claim))) {
                ++stats_.flyingTapped;
                return true;
            }
            return false;
        case Kind::Info:
            if (Press(Find(buttons, Role::Close))) {
                ++stats_.closed;
                return true;
            }
            return false;
        case Kind::Offer:
            break;
    }
    Button* claim = Find(buttons, Role::Claim);
    Button* noThanks = Find(buttons, Role::NoThanks);
    Button* only = Find(buttons, Role::Close);
    if (accept && claim != nullptr) {
        // Stops here instead of falling through, so an accepted offer is not dismissed by its
        // other button while an earlier video is pending.
        if (VideoPending()) return false;
        if (!Press(claim)) return false;
        ++stats_.accepted;
        return true;
    }
    if (!accept && noThanks != nullptr) {
        if (!Press(noThanks)) return false;
        ++stats_.declined;
        return true;
    }
    // Reached when the button for the choice is not there, so this counts as continued whether the
    // offer was to be accepted or declined.
    if (Press(only)) {
        ++stats_.continued;
        return true;
    }
    return false;
}

}  // namespace sim
