#pragma once
// The social-network SDK's start-up: it is initialised once with its application id and is told
// the player's consent and the advertiser-tracking flag. Nothing else of it is used.
#include <string>

namespace sdk {

class SocialSdk {
public:
    static void Init(const std::string& appId);
    static bool IsInitialized() { return initialized_; }
    static void SetConsent(bool granted) { consent_ = granted; }
    static void SetAdvertiserTracking(bool enabled) { advertiserTracking_ = enabled; }

    static const std::string& appId() { return appId_; }
    static bool consent() { return consent_; }
    static bool advertiserTracking() { return advertiserTracking_; }
    static void ResetClassState();

private:
    static inline bool initialized_ = false;
    static inline bool consent_ = false;
    static inline bool advertiserTracking_ = false;
    static inline std::string appId_;
};

}  // namespace sdk
