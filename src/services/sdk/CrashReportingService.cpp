/*
 * Forwards each crash-reporting call straight to a static method of the native class through the
 * Android bridge, keeping no state of its own, so calls reach the bridge in the order they are
 * made.
 */
#include "services/sdk/CrashReportingService.h"

#include "engine/native/NativeClassNames.h"
#include "engine/platform/Platform.h"

namespace Talvik::Native {

void FirebaseCrashlyticsService::LogMessage(const std::string& text) {
    engine::Platform::bridge().CallStatic(engine::native::kCrashReportingClass, "log", {text});
}

void FirebaseCrashlyticsService::SetCrashlyticsCollectionEnabled(bool enabled) {
    engine::Platform::bridge().CallStatic(engine::native::kCrashReportingClass, "setCrashlyticsCollectionEnabled",
                                          {enabled});
}

}  // namespace Talvik::Native
