#include "engine/platform/SimulatedNotifications.h"

#include "engine/core/FileRead.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
constexpr int kFileVersion = 1;

std::int64_t ToMs(LocalNotification::TimePoint t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

LocalNotification::TimePoint FromMs(std::int64_t ms) {
    return LocalNotification::TimePoint(
        std::chrono::duration_cast<LocalNotification::TimePoint::duration>(std::chrono::milliseconds(ms)));
}

json ChannelToJson(const NotificationChannel& c) {
    return {{"id", c.id},
            {"name", c.name},
            {"description", c.description},
            {"importance", static_cast<int>(c.importance)},
            {"canBypassDnd", c.canBypassDnd},
            {"canShowBadge", c.canShowBadge},
            {"enableLights", c.enableLights},
            {"enableVibration", c.enableVibration},
            {"vibrationPattern", c.vibrationPattern},
            {"lockScreenVisibility", static_cast<int>(c.lockScreenVisibility)}};
}

NotificationChannel ChannelFromJson(const json& j) {
    NotificationChannel c;
    c.id = j.at("id").get<std::string>();
    c.name = j.at("name").get<std::string>();
    c.description = j.at("description").get<std::string>();
    c.importance = static_cast<NotificationImportance>(j.at("importance").get<int>());
    c.canBypassDnd = j.at("canBypassDnd").get<bool>();
    c.canShowBadge = j.at("canShowBadge").get<bool>();
    c.enableLights = j.at("enableLights").get<bool>();
    c.enableVibration = j.at("enableVibration").get<bool>();
    c.vibrationPattern = j.at("vibrationPattern").get<std::vector<std::int64_t>>();
    c.lockScreenVisibility = static_cast<LockScreenVisibility>(j.at("lockScreenVisibility").get<int>());
    return c;
}

json NotificationToJson(const LocalNotification& n) {
    return {{"id", n.id},
            {"title", n.title},
            {"text", n.text},
            {"smallIcon", n.smallIcon},
            {"largeIcon", n.largeIcon},
            {"fireTimeMs", ToMs(n.fireTime)},
            {"channel", n.channelId}};
}

LocalNotification NotificationFromJson(const json& j) {
    LocalNotification n;
    n.id = j.at("id").get<int>();
    n.title = j.at("title").get<std::string>();
    n.text = j.at("text").get<std::string>();
    n.smallIcon = j.at("smallIcon").get<std::string>();
    n.largeIcon = j.at("largeIcon").get<std::string>();
    n.fireTime = FromMs(j.at("fireTimeMs").get<std::int64_t>());
    n.channelId = j.at("channel").get<std::string>();
    return n;
}

bool EarlierFire(const LocalNotification& a, const LocalNotification& b) {
    return a.fireTime != b.fireTime ? a.fireTime < b.fireTime : a.id < b.id;
}

}  // namespace

SimulatedNotifications::SimulatedNotifications(std::string path, Clock clock) : path_(std::move(path)) {
    SetClock(std::move(clock));
    Load();
}

void SimulatedNotifications::SetClock(Clock clock) {
    clock_ = clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); });
}

bool SimulatedNotifications::ReadFile(const std::string& path, FileContents& contents, std::string& error) {
    std::string text;
    if (!ReadRegularFile(path, kMaxSettingsFileBytes, text, error)) return false;
    try {
        json j = json::parse(text);
        if (j.at("version").get<int>() != kFileVersion)
            throw std::runtime_error("version " + j.at("version").dump() + " is not " +
                                     std::to_string(kFileVersion));
        FileContents c;
        for (const json& channel : j.at("channels")) c.channels.push_back(ChannelFromJson(channel));
        for (const json& n : j.at("pending")) c.scheduled.push_back(NotificationFromJson(n));
        std::sort(c.scheduled.begin(), c.scheduled.end(), EarlierFire);
        c.nextId = std::max(1, j.at("nextId").get<int>());
        contents = std::move(c);
        return true;
    } catch (const std::exception& e) {
        error = path + " is not a notification file (" + e.what() + ")";
        return false;
    }
}

void SimulatedNotifications::Load() {
    if (path_.empty()) return;
    std::error_code ec;
    if (!fs::exists(path_, ec)) return;
    FileContents contents;
    std::string error;
    if (!ReadFile(path_, contents, error)) {
        std::string aside = path_ + ".corrupt";
        fs::rename(path_, aside, ec);
        Log::Error("Notifications: " + error + "; moved to " + aside + " and starting empty");
        return;
    }
    channels_ = std::move(contents.channels);
    scheduled_ = std::move(contents.scheduled);
    nextId_ = contents.nextId;
}

void SimulatedNotifications::Persist() const {
    if (path_.empty()) return;
    json channels = json::array();
    for (const NotificationChannel& c : channels_) channels.push_back(ChannelToJson(c));
    json pending = json::array();
    for (const LocalNotification& n : scheduled_) pending.push_back(NotificationToJson(n));
    json j = {{"version", kFileVersion}, {"nextId", nextId_}, {"channels", channels}, {"pending", pending}};

    std::error_code ec;
    fs::path target(path_);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    std::string temporary = path_ + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << j.dump(2) << '\n';
        out.flush();
        if (!out) {
            Log::Error("Notifications: could not write " + temporary + "; the schedule stays in memory");
            return;
        }
    }
    fs::rename(temporary, target, ec);
    if (ec) Log::Error("Notifications: could not replace " + path_ + ": " + ec.message());
}

bool SimulatedNotifications::RegisterChannel(const NotificationChannel& channel) {
    if (channel.id.empty()) {
        Log::Warning("Notifications: a channel needs an id; '" + channel.name + "' was not registered");
        return false;
    }
    auto it = std::find_if(channels_.begin(), channels_.end(),
                           [&channel](const NotificationChannel& c) { return c.id == channel.id; });
    if (it != channels_.end())
        *it = channel;
    else
        channels_.push_back(channel);
    Persist();
    return true;
}

std::optional<NotificationChannel> SimulatedNotifications::FindChannel(std::string_view id) const {
    for (const NotificationChannel& c : channels_)
        if (c.id == id) return c;
    return std::nullopt;
}

int SimulatedNotifications::Schedule(const LocalNotification& notification) {
    if (!FindChannel(notification.channelId)) {
        Log::Warning("Notifications: no channel '" + notification.channelId + "' is registered; '" +
                     notification.title + "' was not scheduled");
        return 0;
    }
    LocalNotification n = notification;
    if (n.id <= 0)
        n.id = nextId_++;
    else
        nextId_ = std::max(nextId_, n.id + 1);
    if (!permission_) {
        Log::Info("Notifications: no permission to notify; notification " + std::to_string(n.id) +
                  " dropped");
        return n.id;
    }
    std::erase_if(scheduled_, [&n](const LocalNotification& s) { return s.id == n.id; });
    scheduled_.insert(std::upper_bound(scheduled_.begin(), scheduled_.end(), n, EarlierFire), n);
    Persist();
    return n.id;
}

std::vector<LocalNotification> SimulatedNotifications::Pending() const {
    auto now = clock_();
    std::vector<LocalNotification> out;
    for (const LocalNotification& n : scheduled_)
        if (n.fireTime > now) out.push_back(n);
    return out;
}

void SimulatedNotifications::CancelAll() {
    if (scheduled_.empty()) return;
    scheduled_.clear();
    Persist();
}

void SimulatedNotifications::Update() {
    auto now = clock_();
    auto firstLater = std::find_if(scheduled_.begin(), scheduled_.end(),
                                   [now](const LocalNotification& n) { return n.fireTime > now; });
    if (firstLater == scheduled_.begin()) return;
    shown_.insert(shown_.end(), scheduled_.begin(), firstLater);
    scheduled_.erase(scheduled_.begin(), firstLater);
    Persist();
}

}  // namespace engine
