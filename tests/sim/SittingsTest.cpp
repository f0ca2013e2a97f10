// A run of several sittings: between two the player leaves (the game goes to the background and
// quits) and comes back to a fresh start on the same store, as a relaunch on a phone.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "SimBinary.h"
#include "SimRunner.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "establishment/PurchaseZone.h"
#include "establishment/TileUpgrade.h"
#include "establishment/Upgradable.h"
#include "establishment/Worker.h"
#include "game/Prices.h"
#include "player/PlayerController.h"
#include "ui/UIManager.h"

namespace {

using nlohmann::json;
namespace fs = simtest::fs;

// Every upgradable object's level, by its preference key.
std::map<std::string, int> Levels() {
    std::map<std::string, int> levels;
    for (game::Upgradable* u : engine::Engine::Get().FindObjectsOfType<game::Upgradable>(true))
        levels[u->gameObject().Path() + " " + u->identifier] = u->upgradeLevel;
    return levels;
}

// Everything bought, by object: each upgradable's level (a worker's its worker level), each
// tile shown by an unlock zone, each purchase zone sold.
std::map<std::string, int> Bought() {
    // The values are counts or 0/1 flags that grow with a purchase, which lets Lost treat any
    // smaller number as something taken away.
    std::map<std::string, int> bought;
    engine::Engine& engine = engine::Engine::Get();
    for (game::Upgradable* u : engine.FindObjectsOfType<game::Upgradable>(true)) {
        const std::string key = u->gameObject().Path() + " " + u->identifier;
        bought[key] = u->upgradeLevel;
        // Added to the upgrade level rather than replacing it: an upgrade level of 1 and a worker
        // level of 2 are recorded as 3.
        if (const auto* w = dynamic_cast<const game::Worker*>(u)) bought[key] += w->workerLevel;
        // A tile may have no target, and then only its own level is recorded. The target is stored
        // as 1 while it is shown and 0 while it is hidden.
        if (const auto* t = dynamic_cast<const game::TileUpgrade*>(u); t != nullptr && t->targetTransform)
            bought["tile " + t->targetTransform->gameObject().Path()] =
                t->targetTransform->gameObject().activeSelf();
    }
    // The flag is inverted compared with tiles: a sold zone is switched off, so an inactive one
    // counts as 1.
    for (game::PurchaseZone* z : engine.FindObjectsOfType<game::PurchaseZone>(true))
        bought[z->gameObject().Path() + " " + z->identifier] = !z->gameObject().activeSelf();
    return bought;
}

// The names of what `now` holds less of than `before`, with both counts.
std::string Lost(const std::map<std::string, int>& before, const std::map<std::string, int>& now) {
    std::string lost;
    // Only the earlier entries are walked, so things gained since then are ignored and an empty
    // result means that nothing shrank.
    for (const auto& [what, count] : before) {
        const auto it = now.find(what);
        // An object that is gone counts as 0. With 3 before and 1 now the line ends in "3 -> 1";
        // with 0 before, nothing can be reported.
        const int left = it == now.end() ? 0 : it->second;
        if (left < count) lost += what + ": " + std::to_string(count) + " -> " + std::to_string(left) + "\n";
    }
    return lost;
}

// Steps the runner inside the test process, so that a test can look at the game's live objects
// between frames and across a relaunch.
class Relaunch : public ::testing::Test {
protected:
    // Ends the run before the fixture's members are destroyed, while the folder with its store and
    // data still exists.
    void TearDown() override { runner_.reset(); }
    void Frames(int n) {
        // One step is one frame, and 60 of them make a game second.
        for (int i = 0; i < n; ++i) runner_->Step();
    }
    test_support::TempFolder folder_;
    std::unique_ptr<sim::SimRunner> runner_;
};

TEST_F(Relaunch, TheNextStartRestoresCashAndPurchasesAndWelcomesThePlayerBack) {
    sim::SimOptions o;
    o.contentDir = MANSION_TEST_CONTENT_DIR;
    o.prefsPath = (folder_.path() / "prefs.db").string();
    o.userDataFolder = (folder_.path() / "data").string();
    o.quiet = true;
    o.bot = true;
    o.seed = 3;
    o.sittings = {60, 60};
    runner_ = std::make_unique<sim::SimRunner>(o);
    std::string error;
    ASSERT_TRUE(runner_->Start(error)) << error;
    // 3600 frames, which is the whole first sitting of 60 s.
    Frames(60 * 60);
    const game::PlayerController* player = game::PlayerController::Instance.get();
    ASSERT_NE(player, nullptr);
    // Copied as plain numbers, because the objects they come from belong to the first start and
    // are looked up again after the relaunch.
    const std::int32_t cash = player->Money(), income = player->Revenue();
    const auto levels = Levels();
    // Without a purchase the comparisons after the relaunch would hold for an empty history and
    // prove nothing.
    ASSERT_GT(income, game::PlayerController::kStartingRevenue) << "the bot bought something";
    const game::UIManager* ui = game::UIManager::Instance.get();
    ASSERT_NE(ui, nullptr);
    EXPECT_FALSE(ui->welcomeBackPopup->activeSelf());

    ASSERT_TRUE(runner_->Relaunch(3600, error)) << error;
    EXPECT_EQ(runner_->Sittings(), 2);
    EXPECT_EQ(engine::Time::time(), 0) << "a fresh start";
    Frames(15);  // the replay and the first income tick; the welcome back holds the bot
    player = game::PlayerController::Instance.get();
    ui = game::UIManager::Instance.get();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(ui->welcomeBackPopup->activeSelf());
    EXPECT_GE(player->Money(), cash);
    // Income is per minute, so a tick adds about a sixtieth of it. The division drops the
    // remainder and the 1 makes up for it: an income of 130 allows 130 / 60 + 1 = 3 more.
    EXPECT_LE(player->Money(), cash + income / 60 + 1) << "one income tick at most";
    EXPECT_EQ(player->Revenue(), income);
    EXPECT_EQ(Levels(), levels);
    // 60 s of the first sitting plus 15 / 60 = 0.25 s of the second, although the engine's own
    // clock began again at 0.
    EXPECT_NEAR(runner_->GameSeconds(), 60.25, 1e-6) << "the run's game time goes on";

    Frames(60);  // the offer policy closes the welcome back
    EXPECT_FALSE(ui->welcomeBackPopup->activeSelf());
}

TEST_F(Relaunch, APriceMultiplierFetchedInTheFirstSittingTakesNothingBoughtAwayInTheNext) {
    // The temporary stream closes with the statement, so the file is complete before the runner is
    // created.
    std::ofstream(folder_.path() / "double.json") << R"({"PRICE_MULTIPLIER": "2"})";
    sim::SimOptions o;
    o.contentDir = MANSION_TEST_CONTENT_DIR;
    o.prefsPath = (folder_.path() / "prefs.db").string();
    o.userDataFolder = (folder_.path() / "data").string();
    o.remoteConfig = (folder_.path() / "double.json").string();
    o.consent = "granted";
    o.quiet = true;
    o.bot = true;
    o.seed = 2;
    o.sittings = {600, 600};
    runner_ = std::make_unique<sim::SimRunner>(o);
    std::string error;
    ASSERT_TRUE(runner_->Start(error)) << error;
    EXPECT_EQ(game::Prices::Multiplier(), 1) << "nothing fetched before the first start";
    Frames(600 * 60);
    // Taken at the very end of the first sitting, as the state that the relaunch has to bring
    // back.
    const auto bought = Bought();
    const game::PlayerController* player = game::PlayerController::Instance.get();
    ASSERT_NE(player, nullptr);
    const std::int32_t income = player->Revenue();
    ASSERT_GT(income, game::PlayerController::kStartingRevenue) << "the bot bought something";

    ASSERT_TRUE(runner_->Relaunch(0, error)) << error;
    // The first start still had a multiplier of 1, so everything bought so far was paid for at
    // half the price now in force.
    EXPECT_EQ(game::Prices::Multiplier(), 2) << "the fetched multiplier prices the return";
    Frames(2 * 60);  // the replays, and the tiles they show one after another
    // Compared through Lost and not for equality, since the bot may already have bought more in
    // these two seconds.
    EXPECT_EQ(Lost(bought, Bought()), "") << "what the first sitting left is all still there";
    player = game::PlayerController::Instance.get();
    ASSERT_NE(player, nullptr);
    EXPECT_GE(player->Revenue(), income);

    // With the 2 s above this completes the second sitting of 600 s.
    Frames(598 * 60);
    EXPECT_EQ(Lost(bought, Bought()), "") << "and at the end of the second sitting";
}

class Sittings : public simtest::SimFolder {
protected:
    simtest::Outcome Play(const std::string& folder, const std::string& args) {
        // Each run works inside its own folder but is given the same relative paths, so no
        // difference between the two results can come from a path in the arguments.
        fs::create_directories(dir_ / folder);
        return Run(args + " --prefs prefs.db --data data --quiet --result result.json --log run.log",
                   "cd " + (dir_ / folder).string() + " &&");
    }
};

TEST_F(Sittings, TheSameSeedAndSittingsGiveTheSameResultWithTheWelcomeBackOnlyOnTheReturn) {
    const std::string args = "--bot --seed 4 --sittings 90,60 --away 600 --content " MANSION_TEST_CONTENT_DIR;
    ASSERT_EQ(Play("a", args).code, 0);
    ASSERT_EQ(Play("b", args).code, 0);
    const std::string a = simtest::ReadFile(dir_ / "a" / "result.json");
    EXPECT_EQ(a, simtest::ReadFile(dir_ / "b" / "result.json"));

    const json r = json::parse(a);
    EXPECT_EQ(r["sittings"], 2);
    EXPECT_DOUBLE_EQ(r["seconds"].get<double>(), 150.0);
    const json& samples = r["samples"];
    // A sample each 60 s of game time and one at the end: 90 + 60 = 150 s gives 0, 60, 120 and
    // 150.
    ASSERT_EQ(samples.size(), 4u) << samples.dump();  // 0, 60, 120 and the end
    EXPECT_NEAR(samples[2]["t"].get<double>(), 120.0, 0.02) << "game time counts on through the break";
    // Sample 1 lies before the break at 90 s and sample 2 after it, so the pair shows whether
    // income survived the return.
    EXPECT_GE(samples[2]["income"].get<int>(), samples[1]["income"].get<int>()) << "purchases kept";
    ASSERT_EQ(r["layouts"].size(), 1u) << "the same level, played on after the return";
    EXPECT_TRUE(r["layouts"][0]["finished"].is_null());

    // The welcome back opens at a start with the tutorial done: only the second one here.
    const std::string log = simtest::ReadFile(dir_ / "a" / "run.log");
    std::istringstream lines(log);
    int welcomes = 0;
    // The comparison adds 0 or 1 for each line of the log.
    for (std::string line; std::getline(lines, line);)
        welcomes += line.find("pressed HUD/WelcomeBackPopup") != std::string::npos;
    EXPECT_EQ(welcomes, 1) << log.substr(0, 2000);
}

TEST_F(Sittings, ALengthGivenWinsButMayNotRunPastTheLastSitting) {
    const std::string run =
        "--bot --quiet --content " MANSION_TEST_CONTENT_DIR " --result " + File("r.json") + " " + Own();
    // 40 s cover the first sitting of 30 s and 10 s of the second, so two sittings are still
    // counted.
    simtest::Outcome shorter = Run(run + " --sittings 30,30 --seconds 40");
    ASSERT_EQ(shorter.code, 0) << shorter.err;
    const json r = json::parse(simtest::ReadFile(dir_ / "r.json"));
    EXPECT_DOUBLE_EQ(r["seconds"].get<double>(), 40.0);
    EXPECT_EQ(r["sittings"], 2);

    // One second more than 30 + 30 = 60 is enough for a refusal.
    simtest::Outcome longer = Run(run + " --sittings 30,30 --seconds 61");
    EXPECT_EQ(longer.code, 2);
    EXPECT_EQ(longer.ErrLines(), 1) << longer.err;
    EXPECT_NE(longer.err.find("mansion-sim: --seconds 61 runs longer than the 60 s of --sittings 30,30"),
              std::string::npos)
        << longer.err;
}

}  // namespace
