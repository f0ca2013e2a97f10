/*
 * Turns ad activity into analytics events sent through FirebaseBinding. The Track methods that
 * take an ad type return at once for banners, so only full-screen ads are reported. Displays also
 * advance a counter in PlayerPrefs that triggers the milestone events. The tablet check is
 * separate and works from the display metrics alone.
 */
#include "services/sdk/AnalyticsTracker.h"

#include <cmath>

#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "services/sdk/FirebaseBinding.h"

namespace sdk {

const char* AnalyticsTracker::AdTypeName(AdType type) {
    switch (type) {
        case AdType::interstitial: return "interstitial";
        case AdType::rewarded: return "rewarded";
        case AdType::banner: return "banner";
    }
    return "banner";
}

void AnalyticsTracker::TrackDisplay(AdType adType, const std::string& placement) {
    if (adType == AdType::banner) return;
    FirebaseBinding::LogEvent("ad", {{"ad_type", AdTypeName(adType)}, {"ad_location", placement}});
    if (adType == AdType::rewarded) FirebaseBinding::LogEvent("ad_video", {{"ad_location", placement}});
    // With 4 stored, this display makes 5 and also sends ads_5; the next makes 6, which is no
    // milestone.
    int count = engine::PlayerPrefs::GetInt(kDisplayedAdsKey, 0) + 1;
    engine::PlayerPrefs::SetInt(kDisplayedAdsKey, count);
    if (trackedNumbers.contains(count)) FirebaseBinding::LogEvent("ads_" + std::to_string(count));
}

void AnalyticsTracker::TrackFill(AdType adType) {
    if (adType == AdType::banner) return;
    FirebaseBinding::LogEvent("ad_fill", {{"ad_type", AdTypeName(adType)}});
}

void AnalyticsTracker::TrackAdFail(AdType adType, const std::string& placement) {
    if (adType == AdType::banner) return;
    FirebaseBinding::LogEvent("ad_fail", {{"ad_type", AdTypeName(adType)}, {"ad_location", placement}});
}

void AnalyticsTracker::TrackNoTablet() {
    if (!IsTablet()) FirebaseBinding::LogEventOnce("no_tablet");
}

bool AnalyticsTracker::IsTablet() {
    auto metrics = engine::Platform::display().Query();
    // Both densities are divisors below, so zero or negative ones must end here.
    if (!metrics || metrics->xdpi <= 0 || metrics->ydpi <= 0) return false;
    // Pixels over dots per inch give inches: 1080 x 1920 at 400 dpi is 2.7 x 4.8, a diagonal of
    // about 5.5 and so below the limit.
    double width = metrics->widthPixels / static_cast<double>(metrics->xdpi);
    double height = metrics->heightPixels / static_cast<double>(metrics->ydpi);
    return std::sqrt(width * width + height * height) >= kTabletDiagonal;
}

}  // namespace sdk
