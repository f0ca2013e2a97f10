#pragma once
// Crash reporting through the native crash-reporting plugin: LogMessage adds a line to the next
// crash report; collection follows the player's analytics consent (the facade switches it).
#include <string>

namespace Talvik::Native {

class IFirebaseCrashlyticsService {
public:
    virtual ~IFirebaseCrashlyticsService() = default;
    virtual void LogMessage(const std::string& text) = 0;
    virtual void SetCrashlyticsCollectionEnabled(bool enabled) = 0;
};

class FirebaseCrashlyticsService final : public IFirebaseCrashlyticsService {
public:
    void LogMessage(const std::string& text) override;
    void SetCrashlyticsCollectionEnabled(bool enabled) override;
};

}  // namespace Talvik::Native
