#pragma once
// The devices of the platform, as game code reaches them.
//
// Hosts and tests call InstallPlatform() once at start-up and again after every
// Engine::Reset() (which drops the engine's systems). Installing makes fresh simulated
// devices, empties the main-thread queue and adds the platform's FrameStart system, which
// per frame, in this order: takes the touch and joystick snapshots, shows the notifications
// that are due, collects finished URL launchers, and drains the main-thread queue (posted
// calls, native messages and the devices' asynchronous answers).
//
// Main thread only, except where a device says otherwise.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/platform/IAndroidBridge.h"
#include "engine/platform/IDisplay.h"
#include "engine/platform/IHaptics.h"
#include "engine/platform/ILocalNotifications.h"
#include "engine/platform/IReviewService.h"
#include "engine/platform/ITouchScreen.h"
#include "engine/platform/IUrlOpener.h"
#include "engine/platform/IVirtualJoystick.h"

namespace engine {

class SimulatedAndroidBridge;
class SimulatedDisplay;
class SimulatedHaptics;
class SimulatedJoystick;
class SimulatedNotifications;
class SimulatedReviewService;
class SimulatedTouchScreen;
class UrlOpener;

struct PlatformSettings {
    // Where the notification schedule is kept; empty keeps it in memory (tests). Hosts pass
    // DefaultUserDataFolder() or a folder of their choice.
    std::string userDataFolder;
    // Overrides <userDataFolder>/notifications.json.
    std::string notificationsFile;

    std::vector<std::string> urlAllowedHosts;
    bool launchUrls = false;  // false records the URLs (headless runs, tests)
    std::string urlLauncher = "xdg-open";

    double reviewLatency = 0.5;  // [seconds, real clock]

    // The file to keep the notifications in, from the two settings above; empty for memory.
    std::string NotificationsPath() const;
};

// Reads the "platform" object of the configuration file. Keys, all optional:
// userDataFolder, notificationsFile, urlAllowedHosts (array of strings), launchUrls,
// urlLauncher, reviewLatency. False with a message naming the key on a wrong type or an
// unknown key; `settings` is then unchanged.
bool ReadPlatformSettings(const nlohmann::json& json, PlatformSettings& settings, std::string& error);

// $XDG_DATA_HOME/mansion when that is an absolute path, else ~/.local/share/mansion.
std::string DefaultUserDataFolder();

class Platform {
public:
    static void Install(PlatformSettings settings = {});
    static bool IsInstalled();
    static const PlatformSettings& settings();

    // Before Install these install the defaults, so game code never meets a missing device.
    static IHaptics& haptics();
    static IVirtualJoystick& joystick();
    static ITouchScreen& touchScreen();
    static IUrlOpener& urls();
    static ILocalNotifications& notifications();
    static IReviewService& review();
    static IDisplay& display();
    static IAndroidBridge& bridge();

    // A host's own haptics (gamepad rumble); nullptr goes back to the simulated one.
    static void SetHaptics(std::unique_ptr<IHaptics> haptics);

    // The simulated devices, for hosts that feed input and tests that look inside.
    static SimulatedHaptics& simulatedHaptics();
    static SimulatedJoystick& simulatedJoystick();
    static SimulatedTouchScreen& simulatedTouchScreen();
    static UrlOpener& urlOpener();
    static SimulatedNotifications& simulatedNotifications();
    static SimulatedReviewService& simulatedReview();
    static SimulatedDisplay& simulatedDisplay();
    static SimulatedAndroidBridge& simulatedBridge();
};

inline void InstallPlatform(PlatformSettings settings = {}) {
    Platform::Install(std::move(settings));
}

}  // namespace engine
