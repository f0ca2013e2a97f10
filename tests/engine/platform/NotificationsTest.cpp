/*
 * Checks that scheduled notifications and channels are kept in a JSON file, which carries the
 * state from one run to the next. Each test gets its own temporary folder, and to see what was
 * saved it opens another service on the same file. Time mostly comes from a clock that the test
 * moves by hand. The command works on the same file from outside and reports by exit code: 0 for
 * success, 1 for an unreadable file, 2 for wrong arguments.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "PlatformTestSupport.h"
#include "engine/platform/NotificationsCommand.h"
#include "engine/platform/SimulatedNotifications.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using engine::LocalNotification;
using engine::NotificationChannel;
using engine::SimulatedNotifications;
using platform_test::LogCapture;

class NotificationsTest : public platform_test::PlatformTest {
protected:
    void SetUp() override {
        // The folder must exist before the base set-up, which calls Settings() and so reads it.
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and
        // pattern then holds the real path.
        std::string pattern = (fs::temp_directory_path() / "mansion-notify-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        PlatformTest::SetUp();
    }
    void TearDown() override {
        // The platform is reinstalled with default settings first, so that no installed service
        // still points at the folder when it is removed.
        PlatformTest::TearDown();
        // With an error code, a failed removal is ignored instead of throwing out of the
        // tear-down.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    engine::PlatformSettings Settings() override {
        engine::PlatformSettings s;
        s.userDataFolder = folder;
        return s;
    }
    // The same path the platform derives from userDataFolder, so a service opened by hand shares
    // the file of Platform::notifications().
    std::string File() const { return (fs::path(folder) / "notifications.json").string(); }

    static NotificationChannel Channel() {
        NotificationChannel c;
        c.id = "mansion_channel";
        c.name = "Mansion";
        c.description = "Generic notifications";
        c.importance = engine::NotificationImportance::High;
        return c;
    }
    // Leaves the id at its default, so Schedule picks one. The fire time counts from start and not
    // from now, so it stays put when a test moves the clock.
    LocalNotification Note(std::string text, std::chrono::hours in) const {
        LocalNotification n;
        n.title = "Mansion";
        n.text = std::move(text);
        n.smallIcon = "icon_0";
        n.largeIcon = "icon_1";
        n.fireTime = start + in;
        n.channelId = "mansion_channel";
        return n;
    }

    std::string folder;
    // 10:00 on 1 May 2030, so a note due in 6h fires at 16:00. It must be declared before now,
    // which is initialised from it.
    LocalNotification::TimePoint start = std::chrono::sys_days{std::chrono::year{2030} / 5 / 1} + 10h;
    LocalNotification::TimePoint now = start;
    // Reads now at each call, so changing now moves the time for every service that was given this
    // clock.
    SimulatedNotifications::Clock clock = [this] { return now; };
};

TEST_F(NotificationsTest, ScheduledNotificationsAndChannelsSurviveReopeningTheService) {
    {
        // Scoped so that the first service is gone before the file is opened again.
        SimulatedNotifications service(File(), clock);
        ASSERT_TRUE(service.RegisterChannel(Channel()));
        EXPECT_EQ(service.Schedule(Note("Want to buy me a drink?", 12h)), 1);
        EXPECT_EQ(service.Schedule(Note("Everything is legal here", 6h)), 2);
    }
    SimulatedNotifications reopened(File(), clock);
    ASSERT_EQ(reopened.Pending().size(), 2u);
    // Pending is ordered by fire time, not by id: id 2 at 6 h comes before id 1 at 12 h.
    EXPECT_EQ(reopened.Pending()[0].text, "Everything is legal here");
    EXPECT_EQ(reopened.Pending()[0].id, 2);
    EXPECT_EQ(reopened.Pending()[0].fireTime, start + 6h);
    EXPECT_EQ(reopened.Pending()[0].largeIcon, "icon_1");
    EXPECT_EQ(reopened.Pending()[1].text, "Want to buy me a drink?");
    EXPECT_EQ(reopened.FindChannel("mansion_channel"), Channel());
    // Ids go on from where the last run stopped.
    EXPECT_EQ(reopened.Schedule(Note("later", 48h)), 3);
}

TEST_F(NotificationsTest, CancelAllEmptiesTheScheduleAlsoForTheNextRun) {
    engine::ILocalNotifications& service = engine::Platform::notifications();
    service.RegisterChannel(Channel());
    service.Schedule(Note("a", 6h));
    service.Schedule(Note("b", 24h));
    service.CancelAll();
    EXPECT_TRUE(service.Pending().empty());
    // A new service reads the file, which shows that the cancel was saved and not only done in
    // memory.
    EXPECT_TRUE(SimulatedNotifications(File(), clock).Pending().empty());
    // Channels are not part of the schedule and outlive CancelAll.
    EXPECT_TRUE(SimulatedNotifications(File(), clock).FindChannel("mansion_channel").has_value());
}

TEST_F(NotificationsTest, ANotificationLeavesThePendingListWhenItsTimeComesAndIsShown) {
    engine::SimulatedNotifications& service = engine::Platform::simulatedNotifications();
    // The platform's own service was not built with the test's clock, so it is set before time is
    // moved by hand.
    service.SetClock(clock);
    service.RegisterChannel(Channel());
    service.Schedule(Note("soon", 6h));
    service.Schedule(Note("later", 12h));
    now = start + 6h;
    EXPECT_EQ(service.Pending().size(), 1u);  // at its fire time it is no longer pending
    // Pending goes by the clock alone, but it takes a frame for the notification to be shown.
    Frame();
    ASSERT_EQ(service.shown().size(), 1u);
    EXPECT_EQ(service.shown()[0].text, "soon");
    ASSERT_EQ(SimulatedNotifications(File(), clock).Pending().size(), 1u);
    EXPECT_EQ(SimulatedNotifications(File(), clock).Pending()[0].text, "later");
}

TEST_F(NotificationsTest, TheSameIdReplacesAPendingNotification) {
    SimulatedNotifications service(File(), clock);
    service.RegisterChannel(Channel());
    LocalNotification n = Note("first", 6h);
    // An id set by the caller is kept, and automatic ids go on above it: 40 here, then 41.
    n.id = 40;
    EXPECT_EQ(service.Schedule(n), 40);
    n.text = "second";
    n.fireTime = start + 7h;
    EXPECT_EQ(service.Schedule(n), 40);
    ASSERT_EQ(service.Pending().size(), 1u);
    EXPECT_EQ(service.Pending()[0].text, "second");
    EXPECT_EQ(service.Schedule(Note("next", 1h)), 41);
}

TEST_F(NotificationsTest, AnUnknownChannelIsRefusedAndWithoutPermissionNotificationsAreDropped) {
    SimulatedNotifications service(File(), clock);
    LogCapture warnings;
    // 0 is the answer for a refused notification; accepted ones get ids from 1 up.
    EXPECT_EQ(service.Schedule(Note("nowhere", 6h)), 0);
    EXPECT_TRUE(warnings.Contains("no channel 'mansion_channel'"));
    service.RegisterChannel(Channel());
    service.SetPermissionGranted(false);
    // A dropped notification still gets an id, so a non-zero result does not prove that anything
    // is pending.
    EXPECT_NE(service.Schedule(Note("dropped", 6h)), 0);
    EXPECT_TRUE(service.Pending().empty());
}

TEST_F(NotificationsTest, AnUnreadableFileIsMovedAsideAndTheServiceStartsEmpty) {
    {
        std::ofstream out(File());
        out << "{ not json";
    }
    LogCapture errors(engine::LogType::Error);
    SimulatedNotifications service(File(), clock);
    EXPECT_TRUE(service.Pending().empty());
    EXPECT_TRUE(fs::exists(File() + ".corrupt"));
    EXPECT_TRUE(errors.Contains(File()));
    // The bad file is out of the way, so the service can save under the usual name again.
    service.RegisterChannel(Channel());
    service.Schedule(Note("fresh", 6h));
    EXPECT_EQ(SimulatedNotifications(File(), clock).Pending().size(), 1u);
}

TEST_F(NotificationsTest, TheCommandListsWhatIsPendingAndCancelsAll) {
    {
        // Real wall-clock times: the command compares with the present.
        SimulatedNotifications service(File());
        service.RegisterChannel(Channel());
        // The tab in the text must be listed as a backslash and a t, because real tabs separate
        // the columns.
        LocalNotification n = Note("Tabs\there", 0h);
        n.fireTime = std::chrono::system_clock::now() + 6h;
        service.Schedule(n);
        n.text = "Already shown";
        // An hour past its time, so the listing must leave it out.
        n.fireTime = std::chrono::system_clock::now() - 1h;
        service.Schedule(n);
    }
    std::ostringstream out, err;
    EXPECT_EQ(engine::RunNotificationsCommand({"--file", File(), "list"}, out, err), 0);
    std::string listing = out.str();
    EXPECT_NE(listing.find("1\t"), std::string::npos);
    EXPECT_NE(listing.find("\tmansion_channel\tMansion\tTabs\\there\n"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("Already shown"), std::string::npos);

    // The option also works joined to its value by an equals sign.
    EXPECT_EQ(engine::RunNotificationsCommand({"--file=" + File(), "cancel-all"}, out, err), 0);
    // A new stream, since out still holds the first listing.
    std::ostringstream after;
    EXPECT_EQ(engine::RunNotificationsCommand({"--file", File(), "list"}, after, err), 0);
    EXPECT_EQ(after.str(), "");
    // No command at all, then one argument too many.
    EXPECT_EQ(engine::RunNotificationsCommand({"--file", File()}, out, err), 2);
    EXPECT_EQ(engine::RunNotificationsCommand({"--file", File(), "list", "extra"}, out, err), 2);
}

TEST_F(NotificationsTest, TheCommandReportsAnUnreadableFileWithoutTouchingIt) {
    {
        std::ofstream out(File());
        // Valid JSON, but an array is not a form the command accepts. Where the service moves a
        // bad file aside, the command leaves it in place.
        out << "[]";
    }
    std::ostringstream out, err;
    EXPECT_EQ(engine::RunNotificationsCommand({"--file", File(), "list"}, out, err), 1);
    EXPECT_NE(err.str().find(File()), std::string::npos);
    EXPECT_TRUE(fs::exists(File()));
}

}  // namespace
