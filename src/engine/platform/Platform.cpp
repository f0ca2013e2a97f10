#include "engine/platform/Platform.h"

#include <cstdlib>
#include <filesystem>

#include <pwd.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/SimulatedAndroidBridge.h"
#include "engine/platform/SimulatedDisplay.h"
#include "engine/platform/SimulatedHaptics.h"
#include "engine/platform/SimulatedJoystick.h"
#include "engine/platform/SimulatedNotifications.h"
#include "engine/platform/SimulatedReviewService.h"
#include "engine/platform/SimulatedTouchScreen.h"
#include "engine/platform/UrlOpener.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct Devices {
    PlatformSettings settings;
    std::unique_ptr<SimulatedHaptics> haptics;
    std::unique_ptr<IHaptics> hostHaptics;
    std::unique_ptr<SimulatedJoystick> joystick;
    std::unique_ptr<SimulatedTouchScreen> touch;
    std::unique_ptr<UrlOpener> urls;
    std::unique_ptr<SimulatedNotifications> notifications;
    std::unique_ptr<SimulatedReviewService> review;
    std::unique_ptr<SimulatedDisplay> display;
    std::unique_ptr<SimulatedAndroidBridge> bridge;
    Engine::SystemId system = 0;
};

std::unique_ptr<Devices>& Current() {
    static std::unique_ptr<Devices> devices;
    return devices;
}

Devices& Get() {
    if (!Current()) Platform::Install();
    return *Current();
}

void BeginFrame() {
    Devices& d = *Current();
    d.touch->BeginFrame(Time::frameCount());
    d.joystick->BeginFrame();
    d.notifications->Update();
    d.urls->Reap();
    MainThread::Drain();
}

}  // namespace

std::string PlatformSettings::NotificationsPath() const {
    if (!notificationsFile.empty()) return notificationsFile;
    if (userDataFolder.empty()) return {};
    return (fs::path(userDataFolder) / "notifications.json").string();
}

bool ReadPlatformSettings(const nlohmann::json& json, PlatformSettings& settings, std::string& error) {
    if (!json.is_object()) {
        error = "platform settings: expected an object, found " + std::string(json.type_name());
        return false;
    }
    PlatformSettings s = settings;
    auto text = [&](const std::string& key, const nlohmann::json& v, std::string& out) {
        if (!v.is_string()) {
            error = "platform settings: '" + key + "' must be a string";
            return false;
        }
        out = v.get<std::string>();
        return true;
    };
    for (const auto& [key, v] : json.items()) {
        bool ok = true;
        if (key == "userDataFolder")
            ok = text(key, v, s.userDataFolder);
        else if (key == "notificationsFile")
            ok = text(key, v, s.notificationsFile);
        else if (key == "urlLauncher")
            ok = text(key, v, s.urlLauncher);
        else if (key == "launchUrls") {
            if (!v.is_boolean()) {
                error = "platform settings: 'launchUrls' must be true or false";
                return false;
            }
            s.launchUrls = v.get<bool>();
        } else if (key == "reviewLatency") {
            if (!v.is_number() || v.get<double>() < 0) {
                error = "platform settings: 'reviewLatency' must be a number of seconds >= 0";
                return false;
            }
            s.reviewLatency = v.get<double>();
        } else if (key == "urlAllowedHosts") {
            if (!v.is_array()) {
                error = "platform settings: 'urlAllowedHosts' must be an array of host names";
                return false;
            }
            s.urlAllowedHosts.clear();
            for (const auto& h : v) {
                if (!h.is_string() || h.get<std::string>().empty()) {
                    error = "platform settings: 'urlAllowedHosts' holds " + h.dump() + ", not a host name";
                    return false;
                }
                s.urlAllowedHosts.push_back(h.get<std::string>());
            }
        } else {
            error = "platform settings: unknown key '" + key + "'";
            return false;
        }
        if (!ok) return false;
    }
    settings = std::move(s);
    return true;
}

std::string DefaultUserDataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid by the base-directory convention and are ignored.
    if (dataHome != nullptr && dataHome[0] == '/') return (fs::path(dataHome) / "mansion").string();
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] == '\0') return "mansion-data";
    return (fs::path(home) / ".local" / "share" / "mansion").string();
}

void Platform::Install(PlatformSettings settings) {
    std::unique_ptr<Devices>& current = Current();
    MainThread::Clear();
    if (current) Engine::Get().RemoveSystem(current->system);
    auto d = std::make_unique<Devices>();
    d->haptics = std::make_unique<SimulatedHaptics>();
    d->joystick = std::make_unique<SimulatedJoystick>();
    d->touch = std::make_unique<SimulatedTouchScreen>();
    d->urls =
        std::make_unique<UrlOpener>(settings.urlAllowedHosts, settings.launchUrls, settings.urlLauncher);
    d->notifications = std::make_unique<SimulatedNotifications>(settings.NotificationsPath());
    d->review = std::make_unique<SimulatedReviewService>(settings.reviewLatency);
    d->display = std::make_unique<SimulatedDisplay>();
    d->bridge = std::make_unique<SimulatedAndroidBridge>();
    d->settings = std::move(settings);
    d->system = Engine::Get().AddSystem(Phase::FrameStart, "platform", [] { BeginFrame(); });
    current = std::move(d);
    MainThread::BindToCurrentThread();
}

bool Platform::IsInstalled() {
    return Current() != nullptr;
}
const PlatformSettings& Platform::settings() {
    return Get().settings;
}

IHaptics& Platform::haptics() {
    Devices& d = Get();
    return d.hostHaptics ? *d.hostHaptics : static_cast<IHaptics&>(*d.haptics);
}
IVirtualJoystick& Platform::joystick() {
    return *Get().joystick;
}
ITouchScreen& Platform::touchScreen() {
    return *Get().touch;
}
IUrlOpener& Platform::urls() {
    return *Get().urls;
}
ILocalNotifications& Platform::notifications() {
    return *Get().notifications;
}
IReviewService& Platform::review() {
    return *Get().review;
}
IDisplay& Platform::display() {
    return *Get().display;
}
IAndroidBridge& Platform::bridge() {
    return *Get().bridge;
}

void Platform::SetHaptics(std::unique_ptr<IHaptics> haptics) {
    Get().hostHaptics = std::move(haptics);
}

SimulatedHaptics& Platform::simulatedHaptics() {
    return *Get().haptics;
}
SimulatedJoystick& Platform::simulatedJoystick() {
    return *Get().joystick;
}
SimulatedTouchScreen& Platform::simulatedTouchScreen() {
    return *Get().touch;
}
UrlOpener& Platform::urlOpener() {
    return *Get().urls;
}
SimulatedNotifications& Platform::simulatedNotifications() {
    return *Get().notifications;
}
SimulatedReviewService& Platform::simulatedReview() {
    return *Get().review;
}
SimulatedDisplay& Platform::simulatedDisplay() {
    return *Get().display;
}
SimulatedAndroidBridge& Platform::simulatedBridge() {
    return *Get().bridge;
}

}  // namespace engine
