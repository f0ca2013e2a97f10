#pragma once
// Ad analytics: what the facade reports of full-screen ads (displays, fills, failures) and the
// one-time tablet check. The count of full-screen displays persists and earns milestone
// events ads_5 ... ads_200.
#include <set>
#include <string>

namespace sdk {

class AnalyticsTracker {
public:
    enum class AdType { interstitial = 0, rewarded = 1, banner = 2 };
    static const char* AdTypeName(AdType type);

    static constexpr const char* kDisplayedAdsKey = "gk_displayed_ads_count";
    static constexpr float kTabletDiagonal = 7.0f;  // [inches]

    const std::set<int> trackedNumbers{5, 10, 25, 50, 75, 100, 200};

    void TrackDisplay(AdType adType, const std::string& placement);
    void TrackFill(AdType adType);
    void TrackAdFail(AdType adType, const std::string& placement);
    void TrackNoTablet();

    // From the display metrics; a device that does not answer counts as a phone.
    static bool IsTablet();
};

}  // namespace sdk
