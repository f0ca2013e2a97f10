/*
 * Holds one full-screen slot and one banner slot, and turns the viewer's actions into calls to the
 * handlers stored with them. Open fills the first slot and, for a rewarded ad, posts a timer that
 * marks it completed; Close empties the slot and passes that mark on. The session counter ties
 * each timer to one showing.
 */
#include "engine/adnet/AdScreen.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/platform/MainThread.h"

namespace engine {

std::uint64_t AdScreen::Open(AdOnScreen ad, double closeAfter, Handlers handlers) {
    if (current_) return 0;
    ad.shownAt = Time::unscaledTime();
    ad.completed = false;
    // An interstitial opened at 100 with closeAfter 5 is closable at 105, a rewarded ad already at
    // 100; a negative closeAfter counts as 0.
    ad.closableAt =
        ad.kind == FullscreenAdKind::Rewarded ? ad.shownAt : ad.shownAt + std::max(0.0, closeAfter);
    current_ = std::move(ad);
    handlers_ = std::move(handlers);
    std::uint64_t session = ++session_;
    if (current_->kind == FullscreenAdKind::Rewarded) {
        MainThread::PostDelayed(current_->length, [weak = weak_from_this(), session] {
            auto self = weak.lock();
            // Close also advances session_, so a timer left from an ad closed early cannot
            // complete the next one.
            if (!self || self->session_ != session || !self->current_ || self->current_->completed) return;
            self->current_->completed = true;
            if (self->handlers_.completed) self->handlers_.completed();
        });
    }
    return session;
}

double AdScreen::TimeLeft() const {
    if (!current_) return 0;
    double now = Time::unscaledTime();
    double end = current_->kind == FullscreenAdKind::Rewarded ? current_->shownAt + current_->length
                                                              : current_->closableAt;
    return std::max(0.0, end - now);
}

bool AdScreen::CanClose() const {
    // The same tolerance as the main-thread queue, so a close scheduled for that moment works.
    return current_ && Time::unscaledTime() + 1e-9 >= current_->closableAt;
}

bool AdScreen::Close() {
    if (!CanClose()) return false;
    bool completed = current_->completed;
    // State is cleared before the call, so the closed handler can Open the next ad without it
    // being wiped here.
    Handlers handlers = std::move(handlers_);
    current_.reset();
    handlers_ = {};
    ++session_;
    if (handlers.closed) handlers.closed(completed);
    return true;
}

bool AdScreen::Click() {
    if (!current_) return false;
    if (handlers_.clicked) handlers_.clicked();
    return true;
}

void AdScreen::ShowBanner(BannerStrip strip, std::function<void()> clicked) {
    banner_ = std::move(strip);
    bannerClicked_ = std::move(clicked);
}

void AdScreen::HideBanner(const std::string& network) {
    if (banner_ && banner_->network == network) {
        banner_.reset();
        bannerClicked_ = nullptr;
    }
}

bool AdScreen::ClickBanner() {
    if (!banner_) return false;
    if (bannerClicked_) bannerClicked_();
    return true;
}

}  // namespace engine
