/*
 * Checks the settings from both ends: how a JSON object is read into them, and what installing the
 * platform does with them. A failed read keeps the old values and gives an error text that says
 * what was wrong. Installing makes new simulated devices, so whatever was set on the earlier ones
 * is gone. What the host sets on the simulated display is what game code then gets from the
 * display interface.
 */
#include <nlohmann/json.hpp>

#include "PlatformTestSupport.h"
#include "engine/platform/SimulatedDisplay.h"
#include "engine/platform/SimulatedHaptics.h"
#include "engine/platform/UrlOpener.h"

namespace {

using nlohmann::json;

TEST(PlatformSettings, AConfigurationObjectFillsTheSettings) {
    engine::PlatformSettings s;
    std::string error;
    ASSERT_TRUE(engine::ReadPlatformSettings(json::parse(R"({
        "userDataFolder": "/tmp/mansion", "urlAllowedHosts": ["legal.example.com"],
        "launchUrls": true, "urlLauncher": "/usr/bin/xdg-open", "reviewLatency": 1.5
    })"),
                                             s, error))
        << error;
    EXPECT_EQ(s.userDataFolder, "/tmp/mansion");
    EXPECT_EQ(s.NotificationsPath(), "/tmp/mansion/notifications.json");
    EXPECT_EQ(s.urlAllowedHosts, std::vector<std::string>{"legal.example.com"});
    EXPECT_TRUE(s.launchUrls);
    EXPECT_EQ(s.urlLauncher, "/usr/bin/xdg-open");
    EXPECT_DOUBLE_EQ(s.reviewLatency, 1.5);
    // An explicit file wins over the path derived from userDataFolder, which is still set here.
    s.notificationsFile = "/elsewhere/n.json";
    EXPECT_EQ(s.NotificationsPath(), "/elsewhere/n.json");
    EXPECT_EQ(engine::PlatformSettings{}.NotificationsPath(), "");
}

TEST(PlatformSettings, AWrongValueNamesItsKeyAndChangesNothing) {
    // Each input is paired with a part of its expected error. In the list that ends in 5 the first
    // host is valid, and it must still not reach the settings.
    const std::pair<const char*, const char*> cases[] = {
        {R"([])", "expected an object"},
        {R"({"launchUrls": "yes"})", "'launchUrls'"},
        {R"({"reviewLatency": -1})", "'reviewLatency'"},
        {R"({"urlAllowedHosts": "legal.example.com"})", "'urlAllowedHosts'"},
        {R"({"urlAllowedHosts": ["ok.example.com", 5]})", "'urlAllowedHosts'"},
        {R"({"userDataFolder": 3})", "'userDataFolder'"},
        {R"({"urlHosts": []})", "unknown key 'urlHosts'"},
    };
    for (const auto& [text, expected] : cases) {
        engine::PlatformSettings s;
        // A value that a failing read could spoil. Finding it unchanged shows that the list is
        // replaced only once the input has been accepted.
        s.urlAllowedHosts = {"kept.example.com"};
        std::string error;
        EXPECT_FALSE(engine::ReadPlatformSettings(json::parse(text), s, error)) << text;
        EXPECT_NE(error.find(expected), std::string::npos) << text << ": " << error;
        EXPECT_EQ(s.urlAllowedHosts, std::vector<std::string>{"kept.example.com"}) << text;
    }
}

class PlatformInstallTest : public platform_test::PlatformTest {};

TEST_F(PlatformInstallTest, InstallingMakesFreshDevicesFromTheSettings) {
    // Marks left on the old devices, to see that they do not pass to the new ones.
    engine::Platform::simulatedHaptics().Play(engine::HapticType::Selection);
    engine::Platform::simulatedDisplay().SetSize(640, 480);
    engine::PlatformSettings s;
    s.urlAllowedHosts = {"legal.example.com"};
    // Replaces the platform that the fixture's set-up installed; the tear-down puts a default one
    // back.
    engine::InstallPlatform(s);
    EXPECT_TRUE(engine::Platform::simulatedHaptics().played().empty());
    // The default width, not the 640 set before the install.
    EXPECT_EQ(engine::Platform::display().Query()->widthPixels, engine::DisplayMetrics{}.widthPixels);
    EXPECT_EQ(engine::Platform::urlOpener().allowedHosts(), s.urlAllowedHosts);
    EXPECT_EQ(engine::Platform::settings().urlAllowedHosts, s.urlAllowedHosts);
}

TEST_F(PlatformInstallTest, TheDisplayAnswersWhatTheHostSetOrNothingWhenItFails) {
    engine::SimulatedDisplay& display = engine::Platform::simulatedDisplay();
    engine::DisplayMetrics tablet{
        .widthPixels = 1600, .heightPixels = 2560, .densityDpi = 320, .xdpi = 300, .ydpi = 301, .density = 2};
    display.Set(tablet);
    EXPECT_EQ(engine::Platform::display().Query(), tablet);
    // Changes the size in pixels and leaves the rest of the metrics: the width goes from 1600 to
    // 2560 while xdpi stays at 300.
    display.SetSize(2560, 1600);
    EXPECT_EQ(engine::Platform::display().Query()->widthPixels, 2560);
    EXPECT_FLOAT_EQ(engine::Platform::display().Query()->xdpi, 300);
    // A failing display gives an empty optional and not the last known values, so callers must
    // check the result of Query before using it.
    display.SetFailing(true);
    EXPECT_FALSE(engine::Platform::display().Query().has_value());
}

}  // namespace
