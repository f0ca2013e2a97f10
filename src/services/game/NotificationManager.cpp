/*
 * Keeps one manager alive across scene loads and rebuilds the notification schedule on each pause
 * hook. Awake settles which instance stays, Start registers the channel under `identifier`, and
 * SendNotification puts the same id on what it schedules, so the field must not change in between.
 * The length of the schedule follows notificationHours, which passes through Fields and may differ
 * from its default.
 */
#include "services/game/NotificationManager.h"

#include <random>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedNotifications.h"

namespace game {

namespace {

// The device's local time: the notification service's own clock, so fire times and the
// service's "due" test agree.
std::chrono::system_clock::time_point DeviceNow() {
    return engine::Platform::simulatedNotifications().Now();
}

}  // namespace

// Gives each new manager its own list as the starting value of `notifications`; the field visitor
// may replace it.
std::vector<std::string> NotificationManager::DefaultNotifications() {
    return {
        "Orrin Tavel is here wants his money back.",
        "One of your employees got pregnant.",
        "Want to buy me a drink?",
        "Corwin Vasque called he'll be here soon. Be ready!",
        "Don't stop me now, the mansion is just warming up!",
        "Everything is legal here",
        "Money, money, money... it's piling up at the bar.",
        "Let's get this party started, the guests are waiting!",
        "Baby come back, the dance floor misses you!",
        "Someone is talking trash about your mansion. Prove him wrong!",
        "The only address to relieve the stress of the day!",
        "New girls are asking for you, come now!",
        "One of your employees got caught by her husband. Help her!",
        "It's raining cash, hallelujah! Come and pick it up.",
        "Hit me with your best shot: the VIP room is open.",
        "Party like a rock star tonight, the bar is on you!",
    };
}

void NotificationManager::Describe(engine::ComponentType& t) {
    t.Method("RemoveScheduledNotifications", &NotificationManager::RemoveScheduledNotifications);
}

// The channel is not visited, since Start builds it from these fields.
void NotificationManager::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "gameNameAndroid", gameNameAndroid);
    engine::Field(v, "gameNameIos", gameNameIos);
    engine::Field(v, "identifier", identifier);
    engine::Field(v, "notificationHours", notificationHours);
    engine::Field(v, "notifications", notifications);
}

void NotificationManager::Awake() {
    // A second manager (the scene loaded again) goes with its whole object.
    if (Instance && Instance.get() != this) {
        engine::Destroy(&gameObject());
        // Leaving here keeps Instance on the first manager and the doomed object out of
        // DontDestroyOnLoad.
        return;
    }
    Instance = this;
    engine::Engine::Get().DontDestroyOnLoad(&gameObject());
}

void NotificationManager::Start() {
    engine::NotificationChannel channel;
    channel.id = identifier;
    channel.name = gameNameAndroid;
    channel.description = kChannelDescription;
    channel.importance = engine::NotificationImportance::High;
    channel.canBypassDnd = false;
    channel.canShowBadge = false;
    channel.enableLights = false;
    channel.enableVibration = false;
    channel.lockScreenVisibility = engine::LockScreenVisibility::Default;
    _androidNotificationChannel = channel;
    engine::Platform::notifications().RegisterChannel(_androidNotificationChannel);
}

// Whether the game goes away or comes back, the schedule starts again from now.
void NotificationManager::OnApplicationPause(bool /*paused*/) {
    // Comes before the check for an empty list, so a manager without texts still clears what was
    // pending.
    RemoveScheduledNotifications();
    auto now = DeviceNow();
    // Seeded from the clock, so the picks vary from one pause to the next; the same clock reading
    // would give the same picks.
    std::mt19937 random(static_cast<std::mt19937::result_type>(now.time_since_epoch().count()));
    // With an empty list, size() - 1 below would wrap around to the largest size_t and the pick
    // would index past the end.
    if (notifications.empty()) return;
    std::uniform_int_distribution<std::size_t> pick(0, notifications.size() - 1);
    // All offsets count from the same `now`: at 10:00 the default hours give 16:00, 22:00, and
    // 10:00 on the next two days. Picks are independent, so two notifications may carry the same
    // text.
    for (std::int32_t hours : notificationHours)
        SendNotification(notifications[pick(random)], now + std::chrono::hours(hours));
}

void NotificationManager::SendNotification(const std::string& body,
                                           std::chrono::system_clock::time_point notificationDate) {
    engine::LocalNotification n;
    n.title = gameNameAndroid;
    n.text = body;
    n.smallIcon = kSmallIcon;
    n.largeIcon = kLargeIcon;
    n.fireTime = notificationDate;
    n.channelId = identifier;
    engine::Platform::notifications().Schedule(n);
}

// Cancels whatever the service holds, including a notification another caller set through
// SendNotification.
void NotificationManager::RemoveScheduledNotifications() {
    engine::Platform::notifications().CancelAll();
}

}  // namespace game
