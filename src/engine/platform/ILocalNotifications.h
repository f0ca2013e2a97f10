#pragma once
// The device's local-notification service: channels, and notifications scheduled for a moment
// of the wall clock. A notification is pending until its fire time passes; then the device
// shows it and it leaves the pending list.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The service's importance scale.
enum class NotificationImportance : int { None = 0, Min = 1, Low = 2, Default = 3, High = 4 };

enum class LockScreenVisibility : int { Default = -1000, Secret = -1, Private = 0, Public = 1 };

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    NotificationImportance importance = NotificationImportance::Default;
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    std::vector<std::int64_t> vibrationPattern;  // [milliseconds] off, on, off, on...
    LockScreenVisibility lockScreenVisibility = LockScreenVisibility::Default;
    bool operator==(const NotificationChannel&) const = default;
};

struct LocalNotification {
    using TimePoint = std::chrono::system_clock::time_point;
    int id = 0;  // 0: the service picks one
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    TimePoint fireTime;
    std::string channelId;
    bool operator==(const LocalNotification&) const = default;
};

class ILocalNotifications {
public:
    virtual ~ILocalNotifications() = default;

    // Registering an id again replaces the channel. False when the id is empty.
    virtual bool RegisterChannel(const NotificationChannel& channel) = 0;
    virtual std::optional<NotificationChannel> FindChannel(std::string_view id) const = 0;
    // The notification's id (a pending one with the same id is replaced); 0 when refused
    // (unknown channel). The service may still drop it later (no permission).
    virtual int Schedule(const LocalNotification& notification) = 0;
    // Not yet fired, by fire time.
    virtual std::vector<LocalNotification> Pending() const = 0;
    virtual void CancelAll() = 0;
};

}  // namespace engine
