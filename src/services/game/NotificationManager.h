#pragma once
// Keeps four local notifications scheduled to bring the player back: every time the game goes
// to the background or comes back, the pending ones are cancelled and four new ones are set
// 6, 12, 24 and 48 hours from that moment, each with a body picked at random.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/platform/ILocalNotifications.h"
#include "services/game/Singleton.h"

namespace game {

class NotificationManager final : public engine::Component, public Singleton<NotificationManager> {
    MANSION_COMPONENT(NotificationManager, engine::Component)

public:
    static constexpr const char* kChannelDescription = "Generic notifications";
    static constexpr const char* kSmallIcon = "icon_0";
    static constexpr const char* kLargeIcon = "icon_1";

    static void Describe(engine::ComponentType& t);
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

    void SendNotification(const std::string& body, std::chrono::system_clock::time_point notificationDate);
    void RemoveScheduledNotifications();

    static std::vector<std::string> DefaultNotifications();

    std::string gameNameAndroid;
    std::string gameNameIos;
    std::string identifier;  // the channel id
    std::vector<std::int32_t> notificationHours{6, 12, 24, 48};
    std::vector<std::string> notifications = DefaultNotifications();

    engine::NotificationChannel _androidNotificationChannel;
};

}  // namespace game
