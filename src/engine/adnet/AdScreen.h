#pragma once
// What the simulated ad networks put on the screen: at most one full-screen ad (an
// interstitial or a rewarded video) and the banner strip.
//
// A host draws it: Current() says what is showing, TimeLeft() and CanClose() drive the
// countdown and the close button, and Close()/Click()/ClickBanner() are the player's hands.
// With the automatic viewer (headless runs) the networks close their ads themselves. Times are
// on the real clock (Time::unscaledTime), so ads run while the game is paused. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

enum class FullscreenAdKind : std::uint8_t { Interstitial, Rewarded };

struct AdOnScreen {
    FullscreenAdKind kind = FullscreenAdKind::Interstitial;
    std::string network;     // which simulated network shows it
    std::string adUnit;      // the ad unit or the placement it was shown for
    double shownAt = 0;      // [seconds, real clock]
    double length = 0;       // [seconds] rewarded: the video's length; interstitial: 0 (until closed)
    double closableAt = 0;   // [seconds, real clock] the close button appears
    bool completed = false;  // rewarded: the video reached its end
};

struct BannerStrip {
    std::string network;
    int width = 0;   // [pixels]
    int height = 0;  // [pixels]
};

class AdScreen : public std::enable_shared_from_this<AdScreen> {
public:
    struct Handlers {
        std::function<void()> completed;  // a rewarded video reached its end
        std::function<void()> clicked;
        std::function<void(bool completed)> closed;  // the ad left the screen
    };

    // 0 when another full-screen ad is showing, else the showing's id. A rewarded video
    // completes by itself after `length` seconds and can be closed at any time (early: without
    // its reward); an interstitial can be closed `closeAfter` seconds after it opened.
    std::uint64_t Open(AdOnScreen ad, double closeAfter, Handlers handlers);
    // The id of the ad now showing; 0 when none.
    std::uint64_t showing() const { return current_ ? session_ : 0; }
    bool IsShowing() const { return current_.has_value(); }
    const AdOnScreen* Current() const { return current_ ? &*current_ : nullptr; }
    // Rewarded: until the video ends; interstitial: until the close button appears. 0 after.
    double TimeLeft() const;
    bool CanClose() const;

    // False while nothing is showing or the close button is not there yet.
    bool Close();
    bool Click();

    void ShowBanner(BannerStrip strip, std::function<void()> clicked);
    void HideBanner(const std::string& network);
    const BannerStrip* Banner() const { return banner_ ? &*banner_ : nullptr; }
    bool ClickBanner();

private:
    std::optional<AdOnScreen> current_;
    Handlers handlers_;
    std::uint64_t session_ = 0;
    std::optional<BannerStrip> banner_;
    std::function<void()> bannerClicked_;
};

}  // namespace engine
