// The outcome file of one player's run (--result) and the share of offers accepted (--offers
// SHARE), as a sweep reads and replays them: runs of a few game minutes in their own processes.
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "SimBinary.h"

namespace {

using nlohmann::json;
namespace fs = simtest::fs;

// The bot with ads that fill and videos watched to the end, so offers come with a video.
const std::string kAds =
    "--bot --consent granted --rewarded complete --remote-config " MANSION_TEST_CONTENT_DIR
    "/config/remote/default.json --content " MANSION_TEST_CONTENT_DIR;

class RunResult : public simtest::SimFolder {
protected:
    // A run in its own folder, with paths relative to it, so two folders see the same words.
    json Play(const std::string& folder, const std::string& args) {
        fs::create_directories(dir_ / folder);
        simtest::Outcome r = Run(Words(args), "cd " + (dir_ / folder).string() + " &&");
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(simtest::ReadFile(dir_ / folder / "result.json"), nullptr, false);
    }
    static std::string Words(const std::string& args) {
        return args + " --prefs prefs.db --data data --quiet --result result.json";
    }
};

TEST_F(RunResult, AShortRunWritesEachMinuteEachLayoutAndTheOffersAsOneDocument) {
    const std::string args = kAds + " --seed 3 --seconds 180 --offers 0.5";
    json r = Play("run", args);
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["format"], 1);
    EXPECT_EQ(r["seed"], 3);
    EXPECT_DOUBLE_EQ(r["seconds"].get<double>(), 180.0);
    EXPECT_EQ(r["sittings"], 1);

    std::vector<std::string> words;
    std::istringstream split(Words(args));
    for (std::string w; split >> w;) words.push_back(w);
    EXPECT_EQ(r["args"].get<std::vector<std::string>>(), words) << "the words to replay the run alone";

    const json& samples = r["samples"];
    ASSERT_EQ(samples.size(), 4u) << samples.dump();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The first is the state after the first frame.
        EXPECT_NEAR(samples[i]["t"].get<double>(), 60.0 * static_cast<double>(i), 0.02) << samples[i].dump();
        EXPECT_EQ(samples[i]["level"], 0);
        EXPECT_EQ(samples[i]["layout"], samples[0]["layout"]);
    }
    EXPECT_FALSE(samples[0]["layout"].get<std::string>().empty());
    EXPECT_GT(samples.back()["income"].get<int>(), samples[0]["income"].get<int>())
        << "the bot bought things";
    const json& end = r["final"];
    EXPECT_EQ(end["cash"], samples.back()["cash"]);
    EXPECT_EQ(end["income"], samples.back()["income"]);
    EXPECT_EQ(end["level"], 0);

    ASSERT_EQ(r["layouts"].size(), 1u) << r["layouts"].dump();
    const json& layout = r["layouts"][0];
    EXPECT_EQ(layout["level"], 0);
    EXPECT_EQ(layout["layout"], samples[0]["layout"]);
    EXPECT_LT(layout["started"].get<double>(), 1.0);
    EXPECT_TRUE(layout["finished"].is_null()) << "three minutes do not finish a layout";
    EXPECT_GT(layout["purchases"].get<int>(), 0);
    EXPECT_EQ(layout["longestWait"].get<double>() > 0,
              !layout["longestWaitObject"].get<std::string>().empty());

    const json& offers = r["offers"];
    EXPECT_GT(offers["shown"].get<int>(), 0);
    EXPECT_LE(offers["accepted"].get<int>() + offers["declined"].get<int>() + offers["continued"].get<int>(),
              offers["shown"].get<int>());
    EXPECT_LE(offers["flyingTapped"].get<int>(), offers["flyingShown"].get<int>());

    for (const auto& entry : fs::directory_iterator(dir_ / "run"))
        EXPECT_NE(entry.path().extension(), ".part") << "left behind: " << entry.path();
}

// A share draws from the runner's own stream: the same seed answers the same, 1 and 0 answer as
// the words do, and a share between them takes some flying rewards and lets others go.
TEST_F(RunResult, AShareOfOffersAcceptedRepeatsForTheSeedAndMatchesTheWordsAtItsEnds) {
    const std::string run = kAds + " --seed 3 --seconds 300 --offers ";
    auto outcome = [](json r) {
        r.erase("args");
        return r;
    };
    const std::pair<const char*, const char*> ends[] = {{"1", "accept"}, {"0", "decline"}};
    for (const auto& [share, word] : ends) {
        json byShare = Play(std::string("share") + share, run + share);
        json byWord = Play(word, run + word);
        ASSERT_TRUE(byShare.is_object() && byWord.is_object());
        EXPECT_EQ(outcome(byShare), outcome(byWord)) << share << " against " << word;
    }
    Play("half-a", run + "0.5");
    Play("half-b", run + "0.5");
    const std::string a = simtest::ReadFile(dir_ / "half-a" / "result.json");
    EXPECT_EQ(a, simtest::ReadFile(dir_ / "half-b" / "result.json"));
    const json half = json::parse(a);
    const int tapped = half["offers"]["flyingTapped"], shown = half["offers"]["flyingShown"];
    EXPECT_GT(tapped, 0) << half["offers"].dump();
    EXPECT_LT(tapped, shown) << half["offers"].dump();
}

}  // namespace

namespace {

// Every upgradable object's price at the end of a run, by path, from its scene dump.
std::map<std::string, int> Prices(const fs::path& dump) {
    std::map<std::string, int> prices;
    json d = json::parse(simtest::ReadFile(dump), nullptr, false);
    if (!d.is_array()) return prices;
    for (const json& o : d)
        for (const json& c : o["components"])
            if (c.value("type", "") == "Upgradable")
                prices[o.value("path", "")] = c["fields"].value("price", 0);
    return prices;
}

class PriceVariant : public simtest::SimFolder {};

// The remote configuration answers a moment into the first scene: what it brings is kept and
// prices the next start from its first frame.
TEST_F(PriceVariant, AMultiplierFetchedInOneSittingPricesTheNextFromItsFirstFrame) {
    std::ofstream(dir_ / "double.json") << R"({"PRICE_MULTIPLIER": "2"})";
    const std::string fetch = "--consent granted --seconds 3 --quiet --remote-config " + File("double.json");
    ASSERT_EQ(Run(fetch + " " + Own("variant")).code, 0);
    simtest::Outcome kept =
        Run("prefs get PriceMultiplier --prefs " + (dir_ / "variant" / "prefs.db").string());
    EXPECT_EQ(kept.out, "2\n") << kept.err;

    const std::string look = "--frames 2 --quiet --dump-scene ";
    ASSERT_EQ(Run(look + File("doubled.json") + " " + Own("variant")).code, 0);
    ASSERT_EQ(Run(look + File("plain.json") + " " + Own("plain")).code, 0);
    const auto doubled = Prices(dir_ / "doubled.json"), plain = Prices(dir_ / "plain.json");
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(doubled.size(), plain.size());
    int priced = 0;
    for (const auto& [path, price] : plain) {
        EXPECT_EQ(doubled.at(path), 2 * price) << path;
        priced += price > 0;
    }
    EXPECT_GT(priced, 0);
}

// A device that already holds the doubled answer (as a sweep's players start) pays the doubled
// prices from its very first frame, with no sitting before.
TEST_F(PriceVariant, ADeviceHoldingTheAnswerFromAnEarlierLaunchPaysItsPricesFromTheFirstFrame) {
    std::ofstream(dir_ / "double.json") << R"({"PRICE_MULTIPLIER": "2"})";
    const std::string look = "--consent granted --frames 2 --quiet --remote-config " + File("double.json");
    ASSERT_EQ(Run(look + " --config-fetched --dump-scene " + File("held.json") + " " + Own("held")).code, 0);
    ASSERT_EQ(Run(look + " --dump-scene " + File("fresh.json") + " " + Own("fresh")).code, 0);
    const auto held = Prices(dir_ / "held.json"), fresh = Prices(dir_ / "fresh.json");
    ASSERT_FALSE(fresh.empty());
    ASSERT_EQ(held.size(), fresh.size());
    int priced = 0;
    for (const auto& [path, price] : fresh) {
        EXPECT_EQ(held.at(path), 2 * price) << path;
        priced += price > 0;
    }
    EXPECT_GT(priced, 0);
}

}  // namespace
