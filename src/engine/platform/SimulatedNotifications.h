#pragma once
// A notification service kept in a JSON file, so that what a run scheduled can be listed
// after it ends (the headless runner's "notifications" command) and survives a restart.
//
// Every change is written at once (to a temporary file renamed over the old one). Without a
// path the service keeps everything in memory. Fire times are wall-clock times; a settable
// clock lets tests and the headless runner move time.
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/ILocalNotifications.h"

namespace engine {

class SimulatedNotifications final : public ILocalNotifications {
public:
    using Clock = std::function<LocalNotification::TimePoint()>;

    // Loads `path` when it exists. A file that cannot be read as ours is moved aside to
    // `path` + ".corrupt" with an error line, and the service starts empty.
    explicit SimulatedNotifications(std::string path = {}, Clock clock = {});

    bool RegisterChannel(const NotificationChannel& channel) override;
    std::optional<NotificationChannel> FindChannel(std::string_view id) const override;
    int Schedule(const LocalNotification& notification) override;
    std::vector<LocalNotification> Pending() const override;
    void CancelAll() override;

    // Without permission, scheduled notifications are dropped (as the device does).
    void SetPermissionGranted(bool granted) { permission_ = granted; }
    void SetClock(Clock clock);
    LocalNotification::TimePoint Now() const { return clock_(); }

    // Moves the notifications whose time has come to the shown list; called once per frame.
    void Update();
    const std::vector<LocalNotification>& shown() const { return shown_; }
    const std::vector<NotificationChannel>& channels() const { return channels_; }
    const std::string& path() const { return path_; }

    struct FileContents {
        std::vector<NotificationChannel> channels;
        std::vector<LocalNotification> scheduled;  // by fire time, including those now due
        int nextId = 1;
    };
    // Reads a schedule file without changing it (the runner's listing).
    static bool ReadFile(const std::string& path, FileContents& contents, std::string& error);

private:
    void Load();
    void Persist() const;

    std::string path_;
    Clock clock_;
    bool permission_ = true;
    int nextId_ = 1;
    std::vector<NotificationChannel> channels_;
    std::vector<LocalNotification> scheduled_;  // by fire time, then id
    std::vector<LocalNotification> shown_;
};

}  // namespace engine
