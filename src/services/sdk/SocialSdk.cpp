/*
 * Holds the SDK's state in class-wide statics; the first Init wins, and later ones change nothing
 * until ResetClassState.
 */
#include "services/sdk/SocialSdk.h"

namespace sdk {

void SocialSdk::Init(const std::string& appId) {
    if (initialized_) return;
    initialized_ = true;
    appId_ = appId;
}

void SocialSdk::ResetClassState() {
    initialized_ = false;
    consent_ = false;
    advertiserTracking_ = false;
    appId_.clear();
}

}  // namespace sdk
