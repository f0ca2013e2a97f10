/*
 * Turns analytics calls into static calls on one native class and drops events, properties and
 * consent on an HMS-only device. The application-instance id takes two steps: the request goes out
 * from here, and the answer is read later from FirebaseManager's static field.
 */
#include "services/sdk/FirebaseBinding.h"

#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "services/sdk/AndroidUtils.h"
#include "services/sdk/FirebaseManager.h"

namespace sdk {
namespace {

engine::IAndroidBridge& Bridge() {
    return engine::Platform::bridge();
}

}  // namespace

void FirebaseBinding::LogEvent(const std::string& eventName) {
    if (AndroidUtils::IsHmsOnly()) return;
    Bridge().CallStatic(FirebaseAnalyticsJavaClass, "logEvent", {eventName});
}

void FirebaseBinding::LogEvent(const std::string& eventName, const AnalyticsParameters& parameters) {
    if (AndroidUtils::IsHmsOnly()) return;
    Bridge().CallStatic(FirebaseAnalyticsJavaClass, "logEvent",
                        {eventName, AndroidUtils::CreateAndroidBundleFromDictionary(parameters)});
}

void FirebaseBinding::LogEventOnce(const std::string& eventName) {
    std::string key = OnceKey(eventName);
    // A missing mark reads as 0. For "level_1" the key is "event_level_1_tracked": the first call
    // stores 1 and sends, and later calls find the 1 and return here.
    if (engine::PlayerPrefs::GetInt(key, 0) != 0) return;
    engine::PlayerPrefs::SetInt(key, 1);
    LogEvent(eventName);
}

void FirebaseBinding::SetProperty(const std::string& propertyName, const std::string& propertyValue) {
    if (AndroidUtils::IsHmsOnly()) return;
    Bridge().CallStatic(FirebaseAnalyticsJavaClass, "setUserProperty", {propertyName, propertyValue});
}

void FirebaseBinding::SetConsent(bool hasConsent) {
    if (AndroidUtils::IsHmsOnly()) return;
    Bridge().CallStatic(FirebaseAnalyticsJavaClass, "setConsent", {hasConsent});
}

void FirebaseBinding::RequestAppInstanceId() {
    Bridge().CallStatic(FirebaseAnalyticsJavaClass, "getAppInstanceId");
}

std::string FirebaseBinding::GetAppInstanceId() {
    return FirebaseManager::AppInstanceId.value_or(std::string());
}

}  // namespace sdk
