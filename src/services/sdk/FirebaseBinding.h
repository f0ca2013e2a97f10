#pragma once
// The one way analytics leaves the program: events, user properties and consent go to the
// publisher's native analytics class through the Android bridge. On devices that offer only
// the alternative mobile services (AndroidUtils::IsHmsOnly) they are dropped silently.
#include <string>

#include "engine/native/NativeClassNames.h"
#include "sdk/tracking/AnalyticsParameters.h"

namespace sdk {

class FirebaseBinding {
public:
    static constexpr const char* FirebaseAnalyticsJavaClass = engine::native::kAnalyticsClass;

    static void LogEvent(const std::string& eventName);
    static void LogEvent(const std::string& eventName, const AnalyticsParameters& parameters);
    // Only the first time on this install; the mark "event_<name>_tracked" is stored even when
    // the event itself is dropped on an HMS-only device.
    static void LogEventOnce(const std::string& eventName);
    static void SetProperty(const std::string& propertyName, const std::string& propertyValue);
    static void SetConsent(bool hasConsent);
    // The answer comes back later to FirebaseManager (also on HMS-only devices).
    static void RequestAppInstanceId();
    // "" until the native side has answered.
    static std::string GetAppInstanceId();

    // The native side configures itself on this platform.
    static void InitializeConfig(int /*minimumFetchInterval*/) {}
    static void FetchConfig() {}
    static void ManualRegisterNotification() {}

    static std::string OnceKey(const std::string& eventName) { return "event_" + eventName + "_tracked"; }
};

}  // namespace sdk
