// Every offer end to end through mansion-sim: the situation arises in play, the runner answers
// the popup (--offers), the video or interstitial goes through the ad wrapper and the SDK
// facade to the simulated ad network (--rewarded), and the outcome comes back as the gift, the
// no-connection popup or nothing. What left the program is read from the analytics lines, the
// runner's log and the scene dump at the end.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Plays each offer in a child process of mansion-sim and checks the outcome from the files it
// leaves. A test builds a scene in JSON and Run writes it out with the remote configuration,
// starts the program and fills dump_, events_ and pressed_. Sent, AdsShown, WasPressed, Fields and
// Text then answer from those three, so they describe the latest run only. OutOfCash, GoldBar and
// Vip add a helper that sets up their situation, leaving the tests to vary how the offer and its
// ad end. The preference store survives between runs of one test, so tests that repeat a situation
// delete it first.
std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class OfferScenario : public ::testing::Test {
protected:
    // The directory is unique per process and test, so the fixed file names used by Run cannot
    // clash between test processes.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("mansion-offers-" + std::to_string(::getpid()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string File(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const json& value) const {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the simulator opens it.
        std::ofstream(File(name)) << value.dump();
        return File(name);
    }
    // The small floor with the play screen, plus `objects` on the level.
    static json Scene(const json& objects) {
        // Read afresh on each call, so a test may change its copy without affecting another.
        json scene = json::parse(Read((fs::path(MANSION_TEST_DATA_DIR) / "scenes" / "offers_floor.json").string()));
        // Extra objects become children of Level1, which is why the tests find them under paths
        // such as Level1/Singer or Level1/Pad.
        for (json& o : scene["objects"])
            if (o["name"] == "Level1")
                for (const json& extra : objects) o["children"].push_back(extra);
        return scene;
    }
    // The HUD offering only the flying reward `kind`.
    static void OnlyFlying(json& scene, const std::string& kind) {
        // Changes the scene in place, so it has to be called before Run writes the scene out. The
        // HUD's whole component list is replaced by a UIManager that knows a single reward.
        for (json& o : scene["objects"])
            if (o["name"] == "HUD")
                o["components"] = json::array(
                    {{{"type", "UIManager"}, {"flyingUpgradables", json::array({"HUD/FlyingRewards/" + kind})}}});
    }

    // Serves both the prefs command and full runs. The store is appended to either one, so a value
    // set by SetPref is what the next run loads.
    int Sim(const std::string& args) {
        std::string cmd = std::string(MANSION_SIM_BINARY) + " " + args + " --prefs " + File("prefs.db") + " >" +
                          File("out.txt") + " 2>" + File("err.txt");
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Has to come before Run, since a run picks its saved state up from the store when it starts.
    void SetPref(const std::string& key, int value) {
        ASSERT_EQ(Sim("prefs set " + key + " int " + std::to_string(value)), 0) << Read(File("err.txt"));
    }
    // One run on the test's own store, with the player's consent given and `remote` fetched;
    // reads back what it left.
    void Run(const json& scene, const json& remote, const std::string& args, double seconds) {
        // The fixed seed keeps chance the same from one execution to the next. The test's own
        // arguments go last, after the settings shared by all runs.
        std::string cmd = "--quiet --seed 1 --consent granted --content " MANSION_TEST_CONTENT_DIR " --data " +
                          dir_.string() + " --scene " + Write("scene.json", scene) + " --remote-config " +
                          Write("remote.json", remote) + " --seconds " + std::to_string(seconds) + " --events " +
                          File("events.jsonl") + " --log " + File("log.txt") + " --dump-scene " + File("dump.json") +
                          " " + args;
        // A test may run twice; removing the log and the events ensures that what is read back
        // belongs to this run. The store is left alone on purpose, as SetPref may have just filled
        // it.
        fs::remove(File("log.txt"));
        fs::remove(File("events.jsonl"));
        ASSERT_EQ(Sim(cmd), 0) << Read(File("err.txt"));
        dump_ = json::parse(Read(File("dump.json")), nullptr, false);
        // Emptied before reading, because the loops below only append.
        events_.clear();
        std::ifstream in(File("events.jsonl"));
        for (std::string line; std::getline(in, line);) events_.push_back(json::parse(line));
        pressed_.clear();
        std::istringstream log(Read(File("log.txt")));
        // The marker text is 21 characters long, which is the offset used below; what follows it
        // on the line is the path of the pressed control.
        for (std::string line; std::getline(log, line);)
            if (auto at = line.find("OfferPolicy: pressed "); at != std::string::npos)
                pressed_.push_back(line.substr(at + 21));
    }
    // A walk: the joystick held at (x, y) from `t` for `seconds`, then let go.
    std::string Walk(double t, double x, double y, double seconds) const {
        // Two entries, since the joystick stays where it was put until another entry moves it.
        // Walk(2, 0, 1, 0.6) pushes forward at 2 s and lets go at 2.6 s.
        return Write("walk.json", json::array({{{"t", t}, {"x", x}, {"y", y}}, {{"t", t + seconds}, {"x", 0}, {"y", 0}}}));
    }

    bool Sent(const std::string& event) const {
        // Events without a name compare as an empty string, so they never match a real one.
        return std::any_of(events_.begin(), events_.end(), [&](const json& e) { return e.value("event", "") == event; });
    }
    // The placements the ad network was asked to show, as the ad analytics record them.
    std::vector<std::string> AdsShown(const std::string& type) const {
        // Order and repeats are kept, so comparing with a one-element list also proves that no
        // second ad of that type was shown.
        std::vector<std::string> out;
        // The nested keys are read from a const object, which requires them to exist: an "ad"
        // event must carry both ad_type and ad_location.
        for (const json& e : events_)
            if (e.value("event", "") == "ad" && e["parameters"]["ad_type"]["value"] == type)
                out.push_back(e["parameters"]["ad_location"]["value"]);
        return out;
    }
    json Fields(const std::string& path, const std::string& type) const {
        for (const json& o : dump_)
            if (o["path"] == path)
                for (const json& c : o["components"])
                    if (c["type"] == type) return c["fields"];
        // The failure is recorded and the test continues with an empty object.
        ADD_FAILURE() << "no " << type << " on " << path;
        return json::object();
    }
    bool Exists(const std::string& path) const {
        return std::any_of(dump_.begin(), dump_.end(), [&](const json& o) { return o["path"] == path; });
    }
    // A Text component without a text field reads as empty; a missing object or component also
    // fails the test, through Fields.
    std::string Text(const std::string& path) const { return Fields(path, "Text").value("text", ""); }
    // Needs the exact path, and tells that the control was pressed at some point in the run, not
    // when.
    bool WasPressed(const std::string& path) const {
        return std::find(pressed_.begin(), pressed_.end(), path) != pressed_.end();
    }

    fs::path dir_;
    // Scene state at the end of the run, so anything that came and went earlier has to be proved
    // from the events or the presses.
    json dump_;
    std::vector<json> events_;
    std::vector<std::string> pressed_;  // the controls the runner pressed, in order
};

// The runner can press this button only when the no-connection popup came up, so finding it among
// the presses stands for the popup itself.
constexpr const char* kVideoFailed = "HUD/NoInternetConnectionPopup/Window/Close";

// A singer whose level 1 (a portrait) the bot pays; its level 2 is the free level's gift.
json Singer() {
    // The identifier belongs to this scene, while levels and prices come from the shared worker
    // data that SingerPrice reads too.
    return {{"name", "Singer"},
            {"template", "workers/performer_2spots"},
            {"position", {0, 0, 15}},
            {"components", json::array({{{"type", "Worker"},
                                         {"identifier", "scenario_singer"},
                                         {"workerData", "workers/parlour_bar_singer"}}})}};
}
// Takes the price from the content the simulator uses, so the money checks follow a change of
// price. The level number is the index itself: SingerPrice(1) is what level 1 costs.
std::int64_t SingerPrice(int level) {
    json data = json::parse(Read(MANSION_TEST_CONTENT_DIR "/assets/workers/parlour_bar_singer.json"));
    return data["fields"]["Levels"][level]["LevelPrice"];
}
// Shared by the three free-level tests, which differ only in how the offer is answered and how the
// video ends. Remote values are strings, numbers and switches included.
const json kFreeLevelVideoAtOnce = {{"FREE_LEVEL_FREQUENCY", "1"}, {"FREE_LEVEL_INTERVAL_DEPENDENCY", "OR"},
                                    {"INTERSTITIALS_ACTIVE", "true"}};

// The video path: accept, watch to the end, receive the level without payment.
TEST_F(OfferScenario, TheBotTakesTheFreeLevelVideoAndTheWorkerGetsItsNextLevelUnpaid) {
    Run(Scene(json::array({Singer()})), kFreeLevelVideoAtOnce, "--bot --offers accept --rewarded complete", 40);
    EXPECT_TRUE(WasPressed("HUD/GirlPopup/Window/GetFreeLevelButton/ClaimButton"));
    EXPECT_EQ(AdsShown("rewarded"), std::vector<std::string>{"free_level"});
    EXPECT_TRUE(Sent("video_for_free_level"));
    json singer = Fields("Level1/Singer", "Worker");
    EXPECT_EQ(singer["workerLevel"], 2) << "the gift's level";
    std::int64_t money = Fields("Player", "PlayerController")["Money"];
    // The player starts with 3000. Having also paid for level 2 would leave less than this bound,
    // provided its price is above the income of the 40 seconds.
    EXPECT_GT(money, 3000 - SingerPrice(1)) << "only level 1 was paid for";
    // The offer halts play, so a true gameState shows that the game went on after the video.
    EXPECT_TRUE(Fields("Managers", "GameManager")["gameState"]) << "play resumed";
}

// The worker ends at level 2 here as well, so the level alone cannot tell a gift from a purchase;
// the money and the missing event do.
TEST_F(OfferScenario, ADeclinedFreeLevelAsksForItsInterstitialAndTheBotPaysOn) {
    Run(Scene(json::array({Singer()})), kFreeLevelVideoAtOnce, "--bot --offers decline --rewarded complete", 40);
    EXPECT_TRUE(WasPressed("HUD/GirlPopup/Window/GetFreeLevelButton/NoThanksButton"));
    EXPECT_EQ(AdsShown("interstitial"), std::vector<std::string>{"free_level_interstitial"});
    EXPECT_TRUE(AdsShown("rewarded").empty());
    EXPECT_FALSE(Sent("video_for_free_level"));
    EXPECT_EQ(Fields("Level1/Singer", "Worker")["workerLevel"], 2) << "paid by the bot this time";
    std::int64_t money = Fields("Player", "PlayerController")["Money"];
    // Both prices are gone. The 200 is room for income during the run: 120 a minute alone brings
    // 80 in 40 seconds.
    EXPECT_LT(money, 3000 - SingerPrice(1) - SingerPrice(2) + 200);
}

// A skipped video still counts as shown, so the ad is recorded while the reward event is not.
TEST_F(OfferScenario, ASkippedFreeLevelVideoGivesNothingAndShowsNoConnection) {
    Run(Scene(json::array({Singer()})), kFreeLevelVideoAtOnce, "--bot --offers accept --rewarded skip", 40);
    EXPECT_EQ(AdsShown("rewarded"), std::vector<std::string>{"free_level"});
    EXPECT_FALSE(Sent("video_for_free_level"));
    EXPECT_TRUE(WasPressed(kVideoFailed));
}

// A pad the player cannot afford, with 50 in cash, walked into and stood on.
class OutOfCash : public OfferScenario {
protected:
    void RunOutOfCash(const std::string& args) {
        // Too little by far: 50 plus 90 seconds of income at 2 a second is 230, against a price of
        // 5000, so the pad cannot be finished with cash.
        SetPref("Money", 50);
        json pad = {{"name", "Pad"},
                    {"template", "establishment/upgrade_pad"},
                    {"position", {0, 0, 6}},
                    {"components", json::array({{{"type", "Upgradable"},
                                                 {"identifier", "scenario_pad"},
                                                 {"upgradeDatas", json::array({{{"UpgradePrice", 5000}}})}}})}};
        // The walk covers 0.6 * 9 = 5.4 units towards the pad at z = 6, which brings the player
        // onto it, and then the joystick is let go so that the player stays there.
        Run(Scene(json::array({pad})), {{"OUT_OF_CASH_ACTIVE", "true"}, {"INTERSTITIALS_ACTIVE", "true"}},
            "--input " + Walk(2, 0, 1, 0.6) + " " + args, 90);
    }
};

// With the pad out of reach for cash, a finished level can only be the gift.
TEST_F(OutOfCash, TheVideoUpgradesThePadForFree) {
    RunOutOfCash("--offers accept --rewarded complete");
    EXPECT_TRUE(WasPressed("HUD/NoMoneyLeftPopup/Window/ClaimButton"));
    EXPECT_EQ(AdsShown("rewarded"), std::vector<std::string>{"player_out_of_cash_rewarded"});
    EXPECT_TRUE(Sent("video_for_out_of_cash"));
    json pad = Fields("Level1/Pad", "Upgradable");
    EXPECT_EQ(pad["upgradeLevel"], 1);
    EXPECT_EQ(pad["pricePaid"], 5000) << "paid in full by the gift: the player never had more than a few hundred";
}

// No outcome for a rewarded video is given, as declining never asks for one.
TEST_F(OutOfCash, DecliningAsksForTheInterstitialAndUpgradesNothing) {
    RunOutOfCash("--offers decline");
    EXPECT_TRUE(WasPressed("HUD/NoMoneyLeftPopup/Window/NoThanksButton"));
    EXPECT_EQ(AdsShown("interstitial"), std::vector<std::string>{"out_of_cash_interstitial"});
    EXPECT_EQ(Fields("Level1/Pad", "Upgradable")["upgradeLevel"], 0);
}

// A video that breaks off and one that cannot be had at all must look the same to the player: no
// upgrade and the no-connection popup.
TEST_F(OutOfCash, AFailedOrMissingVideoClosesTheOfferAndShowsNoConnection) {
    for (const char* outcome : {"fail", "unavailable"}) {
        SCOPED_TRACE(outcome);
        // The second outcome has to meet the situation from the start; RunOutOfCash puts the 50 in
        // cash into the new store.
        fs::remove(File("prefs.db"));
        RunOutOfCash(std::string("--offers accept --rewarded ") + outcome);
        EXPECT_TRUE(WasPressed("HUD/NoMoneyLeftPopup/Window/ClaimButton"));
        // Pressing the claim button is not enough for the event: it marks a reward that was given.
        EXPECT_FALSE(Sent("video_for_out_of_cash"));
        EXPECT_EQ(Fields("Level1/Pad", "Upgradable")["upgradeLevel"], 0);
        EXPECT_TRUE(WasPressed(kVideoFailed));
    }
}

// A cash machine restored at its top level whose gold bar lands where the player walks to.
class GoldBar : public OfferScenario {
protected:
    void RunGoldBar(const std::string& args) {
        // Payments are stored under the object's identifier. 100 covers the only level, priced
        // 100, so the safe starts bought out and needs no bot to pay for it.
        SetPref("scenario_safe", 100);
        // The landing point is a child placed relative to the safe: (6, 0, 10) plus (0, 0, -4)
        // gives (6, 0, 6), the spot the player walks to. Moving the safe therefore means changing
        // the walk.
        json safe = {{"name", "Safe"},
                     {"tag", "Upgradable"},
                     {"position", {6, 0, 10}},
                     {"components", json::array({{{"type", "MoneySpawner"},
                                                  {"identifier", "scenario_safe"},
                                                  {"moneyTargetTransform", "Level1/Safe/Landing"},
                                                  {"goldBarPrefab", "template:gold_bar"},
                                                  {"randomizeAmount", 0},
                                                  {"upgradeDatas", json::array({{{"UpgradePrice", 100}}})}},
                                                 {{"type", "BoxCollider"},
                                                  {"isTrigger", true},
                                                  {"center", {0, 1, 0}},
                                                  {"size", {2.4, 2, 2.4}}}})},
                     {"children", json::array({{{"name", "Landing"}, {"position", {0, 0, -4}}}})}};
        // From the start (0, 0, 0) to the landing point (6, 0, 6) at 9 units a second, and
        // waiting there: the bar lands on the player, so its offer and video are over well
        // before it would expire.
        Run(Scene(json::array({safe})), {{"GOLD_BAR_ACTIVE", "true"}, {"INTERSTITIALS_ACTIVE", "true"}},
            "--input " + Walk(2, 0.7071, 0.7071, 6 * 1.41421 / 9) + " " + args, 60);
    }
};

// The amount is checked in two places, the offer itself and the message after the video, and the
// runner has to close the latter.
TEST_F(GoldBar, TheVideoCashesTheBarAndSaysHowMuch) {
    RunGoldBar("--offers accept --rewarded complete");
    EXPECT_TRUE(WasPressed("HUD/GoldBarPopup/Window/ClaimButton"));
    EXPECT_EQ(AdsShown("rewarded"), std::vector<std::string>{"gold_bar_rewarded"});
    EXPECT_TRUE(Sent("video_for_gold_bar"));
    // The income is 120 a minute and nothing in this scene raises it.
    EXPECT_EQ(Text("HUD/GoldBarPopup/Window/RewardAmount"), "+120") << "a whole minute of income";
    EXPECT_EQ(Text("HUD/CoinInformationPopup/Window/Text"), "+ 120 Cash");
    EXPECT_TRUE(WasPressed("HUD/CoinInformationPopup/Window/Close"));
}

TEST_F(GoldBar, ADeclinedBarIsGoneAndItsInterstitialAsked) {
    RunGoldBar("--offers decline");
    EXPECT_TRUE(WasPressed("HUD/GoldBarPopup/Window/NoThanksButton"));
    EXPECT_EQ(AdsShown("interstitial"), std::vector<std::string>{"gold_bar_interstitial"});
    EXPECT_FALSE(Sent("video_for_gold_bar"));
    // This popup's text is filled when cash is given, so an empty one shows that the declined bar
    // paid nothing.
    EXPECT_EQ(Text("HUD/CoinInformationPopup/Window/Text"), "");
}

// An unbought VIP customer in the player's way. A VIP exists only while the remote switch is
// on when it first wakes, so it stays hidden (as on a locked tile) until the configuration has
// come, and a control of the scene shows it.
class Vip : public OfferScenario {
protected:
    void RunVip(const std::string& args) {
        // The guest stands 6 units ahead of the start, and its VisibilitySwitch gives the button
        // below something to call.
        json vip = {{"name", "Vip"},
                    {"template", "customers/vip_guest"},
                    {"position", {0, 0, 6}},
                    {"components", json::array({{{"type", "AIController"}, {"AIActorId", "VIP_scenario"}, {"vipEarning", 600}},
                                                {{"type", "VisibilitySwitch"}}})}};
        json scene = Scene(json::array({vip}));
        // Added beside Level1 and the HUD as an object of its own, so its path is simply ShowVip,
        // the name the script clicks.
        scene["objects"].push_back(
            {{"name", "ShowVip"},
             {"components", json::array({{{"type", "Button"},
                                          {"onClick", json::array({{{"target", "Level1/Vip"},
                                                                    {"component", "VisibilitySwitch"},
                                                                    {"method", "Show"}}})}}})}});
        // The times depend on each other: the guest is shown at 3 s, the walk starts 2 s later,
        // and stopping after 0.55 s means 0.55 * 9 = 4.95 units, just short of the guest at 6.
        json input = json::array({{{"t", 3}, {"click", "ShowVip"}},
                                  {{"t", 5}, {"x", 0}, {"y", 1}},
                                  {{"t", 5.55}, {"x", 0}, {"y", 0}}});
        // VIP_COSTUMER_ACTIVE must be on here, or the guest would not stay once it is shown.
        Run(scene, {{"VIP_COSTUMER_ACTIVE", "true"}, {"INTERSTITIALS_ACTIVE", "true"}},
            "--input " + Write("input.json", input) + " " + args, 40);
    }
};

TEST_F(Vip, TheVideoBuysTheCustomerAndItsEarningJoinsTheIncome) {
    RunVip("--offers accept --rewarded complete");
    EXPECT_TRUE(WasPressed("HUD/VipPopup/Window/ClaimButton"));
    EXPECT_EQ(AdsShown("rewarded"), std::vector<std::string>{"vip_costumer_rewarded"});
    EXPECT_TRUE(Sent("video_for_vip_costumer"));
    EXPECT_EQ(Fields("Level1/Vip", "AIController")["unAcquiredVipActor"], false);
    // The base income of 120 plus the guest's vipEarning of 600, so 720 a minute.
    EXPECT_EQ(Fields("Player", "PlayerController")["Revenue"], 120 + 600);
}

// The ad is on record, yet the guest keeps its unacquired flag and can still be offered.
TEST_F(Vip, ASkippedVideoLeavesTheCustomerUnbought) {
    RunVip("--offers accept --rewarded skip");
    EXPECT_EQ(AdsShown("rewarded"), std::vector<std::string>{"vip_costumer_rewarded"});
    EXPECT_FALSE(Sent("video_for_vip_costumer"));
    EXPECT_EQ(Fields("Level1/Vip", "AIController")["unAcquiredVipActor"], true);
    EXPECT_TRUE(WasPressed(kVideoFailed));
}

// The flying reward of each kind, offered from the first minute on and tapped by the bot.
TEST_F(OfferScenario, EachFlyingRewardIsTappedWatchedAndGiven) {
    // What is left of the gift at the end of the run, about ten seconds after it came.
    using Given = std::function<bool(const json& player, const json& screen, const std::string& cashText)>;
    // One kind of reward: its name under HUD/FlyingRewards, the ad placement and event it should
    // produce, and a check that the gift arrived.
    struct Case {
        const char* kind;
        const char* placement;
        const char* event;
        Given given;
    };
    // Each kind leaves a different trace: a running timer on the player, the rain's timer on the
    // screen, or the text of the cash message. The rain is held to -10 rather than 0, so one that
    // ended shortly before the run did still counts.
    const Case cases[] = {
        {"DoubleCash", "flying_rewarded_double_cash", "video_for_flying_reward_double_cash",
         [](const json& player, const json&, const std::string&) { return player["doubleCurrencyTimer"] > 0; }},
        {"MoneyToss", "flying_rewarded_money_toss", "video_for_flying_reward_money_toss",
         [](const json&, const json& screen, const std::string&) { return screen["cashRainTimer"] > -10; }},
        {"DoubleTime", "flying_rewarded_double_time", "video_for_flying_reward_double_time",
         [](const json& player, const json&, const std::string&) { return player["doubleTimeTimer"] > 0; }},
        {"InstantCash", "flying_rewarded_instant_cash", "video_for_flying_reward_instant_cash",
         [](const json&, const json&, const std::string& cashText) { return cashText == "+120 Cash"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Timers and cash saved from the previous kind could otherwise satisfy the check of the
        // next.
        fs::remove(File("prefs.db"));
        json scene = Scene(json::array());
        // With a single kind on offer, which reward comes first is no longer open.
        OnlyFlying(scene, c.kind);
        // The first one comes a minute in; the next ones every 30 s once the player moved on.
        Run(scene, {{"FLYING_REWARDED_ACTIVE", "true"}, {"FLYING_REWARDED_AD_TIME_INTERVAL", "30"}},
            "--bot --offers accept --rewarded complete", 85);
        EXPECT_TRUE(WasPressed(std::string("HUD/FlyingRewards/") + c.kind));
        EXPECT_EQ(AdsShown("rewarded"), std::vector<std::string>{c.placement});
        EXPECT_TRUE(Sent(c.event));
        // The checks see only the final state, so a gift that wears off has to be still running
        // when the run ends.
        EXPECT_TRUE(c.given(Fields("Player", "PlayerController"), Fields("HUD", "UIManager"),
                            Text("HUD/CoinInformationPopup/Window/Text")));
    }
}

// The counterpart of the DoubleCash case above: same reward and length, but the video is skipped.
TEST_F(OfferScenario, AFlyingRewardWhoseVideoIsSkippedGivesNothing) {
    json scene = Scene(json::array());
    OnlyFlying(scene, "DoubleCash");
    Run(scene, {{"FLYING_REWARDED_ACTIVE", "true"}}, "--bot --offers accept --rewarded skip", 85);
    EXPECT_EQ(AdsShown("rewarded"), std::vector<std::string>{"flying_rewarded_double_cash"});
    EXPECT_FALSE(Sent("video_for_flying_reward_double_cash"));
    // The timer must not have been started; zero or below means no doubling is running.
    EXPECT_LE(Fields("Player", "PlayerController")["doubleCurrencyTimer"], 0);
    EXPECT_TRUE(WasPressed(kVideoFailed));
}

TEST_F(OfferScenario, DecliningLetsTheFlyingRewardFlyByAndIgnoringLeavesThePopupsUp) {
    json scene = Scene(json::array({Singer()}));
    // 70 seconds go past the first minute, so a flying reward has had its chance to appear and be
    // left alone.
    Run(scene, {{"FLYING_REWARDED_ACTIVE", "true"}}, "--bot --offers decline", 70);
    EXPECT_FALSE(WasPressed("HUD/FlyingRewards/InstantCash"));
    // Covers the kinds not named above, and the singer's free level too: nothing declined may lead
    // to a rewarded video.
    EXPECT_TRUE(AdsShown("rewarded").empty());

    // The singer bought in the first half must be unbought again for the second.
    fs::remove(File("prefs.db"));
    // No remote values this time, and a runner that answers nothing, so the popup stays up until
    // the end.
    Run(scene, json::object(), "--bot --offers ignore", 20);
    EXPECT_TRUE(pressed_.empty());
    // The bot paid for level 1 and was then stopped by the offer for level 2.
    EXPECT_EQ(Fields("Level1/Singer", "Worker")["workerLevel"], 1);
    EXPECT_FALSE(Fields("Managers", "GameManager")["gameState"]) << "the free-level offer still waits";
}

}  // namespace
