// The free-level offer: what it shows, when it carries the video, and what its controls do.
#include <memory>

#include "OfferScene.h"
#include "engine/ui/Image.h"
#include "establishment/Worker.h"
#include "establishment/WorkerData.h"

namespace offers_test {
namespace {

using game::UIManager;

// The offer shows one of these two. The video choice is a group with its own NoThanksButton and
// ClaimButton, while the continue choice is itself the button.
constexpr const char* kVideo = "GirlPopup/Window/GetFreeLevelButton";
constexpr const char* kContinue = "GirlPopup/Window/ContinueButton";

// Drives the offer through the popup's own controls. Whether it carries the video depends on a
// count of offers and on a time, which the tests move separately.
class FreeLevel : public OfferScene {
protected:
    // Opens one offer, answers whether it carried the video, and closes it by the control the
    // player sees, then takes the next step so the gate opens again.
    bool Offer(bool lastLevel = false) {
        ui->ShowFreeLevelPopup("workers/rosa_1", "Rosa", 1, 1000, lastLevel);
        bool video = Shown(kVideo);
        EXPECT_NE(video, Shown(kContinue)) << "exactly one of the two choices";
        // The video is declined, not claimed, because a claim would restart the time and open the
        // no-connection popup.
        EXPECT_TRUE(Tap(video ? std::string(kVideo) + "/NoThanksButton" : std::string(kContinue)));
        // The popup needs this time to finish its closing animation. With the frame in Nudge, each
        // call moves the game clock by half a second and one frame.
        Seconds(0.5);
        Nudge();
        EXPECT_FALSE(UIManager::isPopupActive);
        return video;
    }
};

TEST_F(FreeLevel, ShowsTheLevelReachedAndTheIncomeItBringsByPrice) {
    Start();
    struct Case {
        std::int32_t level, price;
        const char *shownLevel, *earnings;
    };
    // The prices sit on both sides of each limit. The income is the price divided by 3 below 2000,
    // by 6 below 5000, by 9 below 10000 and by 12 from there on, with the fraction cut: 1999 / 3
    // gives 666 and 2000 / 6 gives 333. The level shown is one above the level passed in.
    const Case cases[] = {
        {0, 1999, "Level 1", "+666/min"}, {0, 2000, "Level 1", "+333/min"}, {1, 4999, "Level 2", "+833/min"},
        {1, 5000, "Level 2", "+555/min"}, {2, 9999, "Level 3", "+1111/min"}, {2, 10000, "Level 3", "+833/min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        // Passing true for the last level rules out the video, so the continue button can be
        // tapped in every case.
        ui->ShowFreeLevelPopup("workers/rosa_1", "Rosa in Velvet", c.level, c.price, true);
        EXPECT_TRUE(Shown("GirlPopup"));
        EXPECT_EQ(TextOf("GirlPopup/Window/Header"), "You've Unlocked");
        EXPECT_EQ(TextOf("GirlPopup/Window/Level"), c.shownLevel);
        EXPECT_EQ(TextOf("GirlPopup/Window/Earnings"), c.earnings);
        EXPECT_EQ(TextOf("GirlPopup/Window/Name"), "Rosa in Velvet");
        EXPECT_EQ(Hud("GirlPopup/Window/Image").GetComponent<engine::Image>()->sprite(), "workers/rosa_1");
        EXPECT_FALSE(manager->gameState) << "play pauses while the offer is open";

        ASSERT_TRUE(Tap(kContinue));
        EXPECT_TRUE(manager->gameState);
        EXPECT_TRUE(UIManager::isPopupClosed);
        EXPECT_TRUE(Shown("GirlPopup")) << "closing: its animation still runs";
        Seconds(0.5);
        EXPECT_FALSE(Shown("GirlPopup"));
        Nudge();
    }
    EXPECT_EQ(game::DataManager::PopupCounter(), 6);
}

TEST_F(FreeLevel, WithTheDefaultsTheVideoComesEveryThirdOfferOnceTheMinuteHasPassed) {
    Start();
    EXPECT_FALSE(Offer());
    EXPECT_FALSE(Offer());
    EXPECT_FALSE(Offer()) << "the third, but within the first minute";
    // The blocked third offer still used up its turn. The count goes on with the fourth, so the
    // video has to wait for the sixth.
    Seconds(61);
    EXPECT_FALSE(Offer());
    EXPECT_FALSE(Offer());
    EXPECT_TRUE(Offer()) << "the sixth, after a minute";
    EXPECT_FALSE(Offer(true)) << "a worker's last level never offers it";
    // The half second and the frame that Offer lets pass after showing the popup are taken off
    // again, which leaves the moment of showing plus 60.
    EXPECT_NEAR(ui->_freeLevelTime, engine::Time::time() - 0.5 - kFrame + 60, 0.05) << "and restarts the time";
    // Offers for a last level are not counted: these are the seventh to ninth.
    EXPECT_FALSE(Offer());
    EXPECT_FALSE(Offer());
    EXPECT_FALSE(Offer()) << "the ninth, but the last level restarted the minute";
    // The minute is over again, but the count decides too: offers ten and eleven go without, and
    // the twelfth carries the video.
    Seconds(61);
    EXPECT_FALSE(Offer());
    EXPECT_FALSE(Offer());
    EXPECT_TRUE(Offer());
}

TEST_F(FreeLevel, TheTwoConditionsCombineAsTheRemoteDependencySays) {
    struct Case {
        const char* remote;
        double wait;  // [seconds] after the first frame
        std::vector<bool> offers;
    };
    // By default both conditions must hold, so the third offer counts only after the minute. With
    // "or", written here in lower case with spaces, either one is enough. An unknown word such as
    // XOR never gives a video. A frequency of 0 or 1 lets each offer through once the time is up.
    const Case cases[] = {
        {R"({})", 0, {false, false, false}},
        {R"({})", 61, {false, false, true}},
        {R"({"FREE_LEVEL_INTERVAL_DEPENDENCY": " or "})", 0, {false, false, true}},
        {R"({"FREE_LEVEL_INTERVAL_DEPENDENCY": " or "})", 61, {true, true, true}},
        {R"({"FREE_LEVEL_INTERVAL_DEPENDENCY": "XOR"})", 61, {false, false, false}},
        {R"({"FREE_LEVEL_FREQUENCY": "0"})", 61, {true, true, true}},
        {R"({"FREE_LEVEL_FREQUENCY": "1", "FREE_LEVEL_TIME_INTERVAL": "5"})", 6, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.remote) + " after " + std::to_string(c.wait) + " s");
        TearDown();
        SetUp();
        Remote(c.remote);
        Start();
        Seconds(c.wait);
        std::vector<bool> got;
        // Asks for the decision alone, without a popup. Each call counts as an offer but does not
        // restart the time, which is why three in a row can be true.
        for (std::size_t i = 0; i < c.offers.size(); ++i) got.push_back(ui->CheckFreeLevel());
        EXPECT_EQ(got, c.offers);
    }
}

TEST_F(FreeLevel, ClaimingRestartsTheTimeEvenWhenTheVideoThenFails) {
    Start();
    Seconds(61);
    // Two declined offers use up the first two turns, so the one opened next is the third and
    // carries the video.
    Offer();
    Offer();
    ui->ShowFreeLevelPopup("workers/rosa_1", "Rosa", 1, 1000, false);
    ASSERT_TRUE(Shown(kVideo));
    // Read just before the tap with no frame in between, so the new time can be compared almost
    // exactly.
    double claimed = engine::Time::time();
    ASSERT_TRUE(Tap(std::string(kVideo) + "/ClaimButton"));
    EXPECT_NEAR(ui->_freeLevelTime, claimed + 60, 1e-6);
    EXPECT_TRUE(Logged("no SDKWrapper")) << "no ad wrapper in this scene: the video is unavailable";
    EXPECT_TRUE(manager->gameState);
    EXPECT_TRUE(UIManager::isPopupClosed);
    EXPECT_TRUE(Shown("NoInternetConnectionPopup"));
    Seconds(0.5);
    EXPECT_FALSE(Shown("GirlPopup"));
    ASSERT_TRUE(Tap("NoInternetConnectionPopup/Window/Close"));
    Seconds(0.5);
    EXPECT_FALSE(Shown("NoInternetConnectionPopup")) << "closed by its own button";
}

TEST_F(FreeLevel, TheRewardPaysTheWorkersNextLevelForFreeThreeQuartersOfASecondLater) {
    Start();
    auto data = std::make_shared<game::WorkerData>();
    // Level 0 is free, level 1 costs 1000 and level 2 costs 3000.
    for (auto [price, image] : {std::pair{0, ""}, {1000, "workers/rosa_1"}, {3000, "workers/rosa_2"}}) {
        game::LevelData level;
        level.LevelPrice = price;
        level.LevelName = "Rosa";
        level.LevelImage = image;
        data->Levels.push_back(level);
    }
    GameObject* o = GameObject::Create("Rosa");
    // The object stays inactive while the worker is filled in, so it does not come alive before
    // its identifier, data and graphic parent are set.
    o->SetActive(false);
    auto* worker = o->AddComponent<game::Worker>();
    worker->identifier = "rosa";
    worker->workerData.SetAsset(data);
    worker->GraphicParent = &GameObject::Create("Graphic", &o->transform())->transform();
    o->SetActive(true);
    Frames(1);

    for (int step = 0; step < 25; ++step) worker->PayFee();  // the avatar pays level 1
    ASSERT_EQ(worker->workerLevel, 1);
    ASSERT_TRUE(Shown("GirlPopup"));
    EXPECT_EQ(ui->currentWorkerOnPopup.get(), worker);
    EXPECT_EQ(TextOf("GirlPopup/Window/Level"), "Level 2");
    // The income comes from the price of the level just paid: 1000 / 3 gives 333.
    EXPECT_EQ(TextOf("GirlPopup/Window/Earnings"), "+333/min");

    std::int32_t money = player->Money();
    ui->OnFreeLevelRewarded();  // the video was watched
    EXPECT_FALSE(ui->currentWorkerOnPopup);
    EXPECT_TRUE(manager->gameState);
    // The checks at 0.7 and 0.8 seconds enclose the delay of three quarters of a second.
    Seconds(0.7);
    EXPECT_EQ(worker->workerLevel, 1);
    Seconds(0.1);
    EXPECT_EQ(worker->workerLevel, 2) << "the next level, paid by the gift";
    EXPECT_GE(player->Money(), money) << "nothing charged (the income ticks meanwhile)";
    // The gift is entered as paid although no money was taken: 1000 + 3000.
    EXPECT_EQ(worker->pricePaid, 4000);
    Seconds(0.5);
    EXPECT_FALSE(Shown("GirlPopup")) << "the level the gift reached opens no offer";
    EXPECT_EQ(game::DataManager::PopupCounter(), 1);
}

TEST_F(FreeLevel, InReviewModeOnlyTheContinueButtonShowsAndTheTimeRestarts) {
    // With a frequency of 1 and OR, each offer would otherwise carry the video after 61 seconds,
    // so its absence can only come from the mode.
    Remote(R"({"REVIEW_MODE_ANDROID": "1.1", "FREE_LEVEL_FREQUENCY": "1", "FREE_LEVEL_INTERVAL_DEPENDENCY": "OR"})");
    Start();
    Seconds(61);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Offer());
    EXPECT_EQ(ui->_freeLevelFrequency, 0) << "the offers are not even counted";
}

}  // namespace
}  // namespace offers_test
