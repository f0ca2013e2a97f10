/*
 * Drives the haptic, notification and rating managers against the simulated platform services and
 * checks what those services recorded. Each test puts a manager on a GameObject, calls it or sends
 * it an application event, lets frames or seconds pass where the work is delayed, then reads the
 * simulator's record or the log. The notification tests also replace the simulator's clock, which
 * has to happen before the pause or resume whose fire times are compared.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "GameplayFixture.h"
#include "engine/platform/SimulatedNotifications.h"
#include "engine/platform/SimulatedReviewService.h"
#include "services/game/HapticManager.h"
#include "services/game/NotificationManager.h"
#include "services/game/RatingManager.h"

namespace {

using engine::GameObject;
using engine::HapticType;
using game::HapticManager;
using game::NotificationManager;
using game::RatingManager;
using Clock = std::chrono::system_clock;

class DeviceServicesTest : public gameplay_test::GameplayFixture {};

TEST_F(DeviceServicesTest, HapticsPlayTheirTypeWithoutFallbackOrRumbleAndNothingWhileOff) {
    auto* h = GameObject::Create("Haptics")->AddComponent<HapticManager>();
    h->Selection();
    h->LightImpact();
    h->MediumImpact();
    h->HeavyImpact();
    std::vector<HapticType> played;
    for (const auto& p : Haptics().played()) {
        played.push_back(p.type);
        EXPECT_FALSE(p.rumbled);
    }
    // The vector comparison checks order and count as well as the types. The extra parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(played, (std::vector<HapticType>{HapticType::Selection, HapticType::LightImpact,
                                               HapticType::MediumImpact, HapticType::HeavyImpact}));

    // Without this the four haptics above would still be in the record and the empty check would
    // fail.
    Haptics().ClearRecord();
    Haptics().SetSupported(false);
    h->Selection();
    EXPECT_TRUE(Haptics().played().empty()) << "no plain vibration in place of a haptic";

    // Support is restored first, so that only the switch can account for the silence that follows.
    Haptics().SetSupported(true);
    h->SetHapticsActive(false);
    h->Selection();
    h->LightImpact();
    h->MediumImpact();
    h->HeavyImpact();
    h->Success();
    EXPECT_TRUE(Haptics().played().empty());
}

class NotificationsTest : public gameplay_test::GameplayFixture {
protected:
    // 10:00 local time on a fixed day.
    static Clock::time_point At(int hour, int dayOffset = 0) {
        // tm_mon counts from 0, so 4 is May, and tm_isdst = -1 lets mktime work out daylight
        // saving itself. At(10, 2) gives 16 May 2024, 10:00 local time.
        std::tm t{};
        t.tm_year = 2024 - 1900;
        t.tm_mon = 4;
        t.tm_mday = 14 + dayOffset;
        t.tm_hour = hour;
        t.tm_isdst = -1;
        return Clock::from_time_t(std::mktime(&t));
    }
    void SetClock(Clock::time_point now) {
        now_ = now;
        // The function reads now_ whenever the simulator asks for the time, so a later SetClock
        // moves the time for it too.
        engine::Platform::simulatedNotifications().SetClock([this] { return now_; });
    }
    NotificationManager* Make() {
        // The object starts inactive so that both fields are filled in before SetActive(true)
        // brings the manager to life.
        GameObject* o = Inactive("NotificationManager");
        auto* n = o->AddComponent<NotificationManager>();
        n->gameNameAndroid = "Mansion";
        n->identifier = "mansion_generic";
        o->SetActive(true);
        return n;
    }
    static std::vector<Clock::time_point> FireTimes() {
        // Keeps the order of Pending(), so the tests compare the sequence and not just the set of
        // times.
        std::vector<Clock::time_point> out;
        for (const auto& n : engine::Platform::simulatedNotifications().Pending()) out.push_back(n.fireTime);
        return out;
    }
    Clock::time_point now_;
};

TEST_F(NotificationsTest, TheChannelIsRegisteredAsGenericHighImportanceOnTheFirstFrame) {
    Make();
    Frames(1);
    auto channel = engine::Platform::notifications().FindChannel("mansion_generic");
    // Ends the test when there is no channel, because the checks below dereference it.
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->name, "Mansion");
    EXPECT_EQ(channel->description, "Generic notifications");
    EXPECT_EQ(channel->importance, engine::NotificationImportance::High);
    EXPECT_FALSE(channel->canShowBadge);
    EXPECT_FALSE(channel->enableVibration);
    EXPECT_TRUE(engine::Platform::notifications().Pending().empty()) << "nothing is scheduled at start";
}

TEST_F(NotificationsTest, EveryPauseOrResumeReplacesTheScheduleWithFourFromThatMoment) {
    NotificationManager* n = Make();
    Frames(1);
    SetClock(At(10));
    engine::Engine::Get().SendApplicationPause(true);
    // Counted from 10:00 the offsets are 6, 12, 24 and 48 hours.
    EXPECT_EQ(FireTimes(), (std::vector<Clock::time_point>{At(16), At(22), At(10, 1), At(10, 2)}));
    for (const auto& p : engine::Platform::simulatedNotifications().Pending()) {
        EXPECT_EQ(p.title, "Mansion");
        EXPECT_EQ(p.smallIcon, "icon_0");
        EXPECT_EQ(p.largeIcon, "icon_1");
        // The text may be any entry of the manager's list; which one is picked is left open.
        EXPECT_NE(std::find(n->notifications.begin(), n->notifications.end(), p.text),
                  n->notifications.end());
    }
    // The resume at 11:00 must again leave four entries, at 17:00, 23:00 and 11:00 on the next two
    // days. Eight would mean that it added to the schedule of the pause.
    SetClock(At(11));
    engine::Engine::Get().SendApplicationPause(false);
    EXPECT_EQ(FireTimes(), (std::vector<Clock::time_point>{At(17), At(23), At(11, 1), At(11, 2)}));
}

TEST_F(NotificationsTest, TheManagerOutlivesSceneLoadsAndASecondOneGoesWithItsObject) {
    Make();
    GameObject* second = Inactive("Another");
    second->AddComponent<NotificationManager>();
    // Taken before activation, because the object is gone a frame later. The Ref then tests false,
    // which the raw pointer could not tell.
    engine::Ref<GameObject> secondRef(second);
    second->SetActive(true);
    Frames(1);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(NotificationManager::Instance->gameObject().scene(), engine::SceneSlot::Persistent);
    EXPECT_EQ(NotificationManager::DefaultNotifications().size(), 16u);
}

class RatingTest : public gameplay_test::GameplayFixture {
protected:
    RatingManager* Make() { return GameObject::Create("Rating")->AddComponent<RatingManager>(); }
};

TEST_F(RatingTest, AReviewAsksForATicketThenLaunchesTheFlowWithIt) {
    RatingManager* r = Make();
    r->Review();
    // Long enough for the request to go out but not for the simulated answer, which arrives during
    // the two seconds below.
    Seconds(0.3);
    EXPECT_EQ(engine::Platform::simulatedReview().requestCount(), 1);
    EXPECT_EQ(engine::Platform::simulatedReview().launchCount(), 0) << "the ticket is not there yet";
    Seconds(2);
    EXPECT_EQ(engine::Platform::simulatedReview().launchCount(), 1);
    EXPECT_FALSE(r->_playReviewInfo) << "the ticket is used once";
}

TEST_F(RatingTest, ErrorsAreLoggedByNameAndEndTheRequest) {
    RatingManager* r = Make();
    engine::Platform::simulatedReview().FailRequestsWith(engine::ReviewErrorCode::NetworkError);
    r->Review();
    Seconds(2);
    EXPECT_TRUE(Logged("NetworkError"));
    EXPECT_EQ(engine::Platform::simulatedReview().launchCount(), 0);

    // Requests must succeed again, or the flow would never reach the launch that is to fail. Using
    // the same manager also shows that a failed request does not block the next one.
    engine::Platform::simulatedReview().FailRequestsWith(engine::ReviewErrorCode::NoError);
    engine::Platform::simulatedReview().FailLaunchesWith(engine::ReviewErrorCode::InvalidRequest);
    r->Review();
    Seconds(2);
    EXPECT_TRUE(Logged("InvalidRequest"));
}

}  // namespace
