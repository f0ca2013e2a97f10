/*
 * Checks how RemoteData turns fetched text into typed settings, and how its event calls end up as
 * analytics events. Settings tests feed JSON through a FirebaseRemoteConfig component and read the
 * static getters, which fall back to a default when a value is missing, unparseable or out of
 * range. Refused values are also looked up in the fixture's log, where a repeated read must not
 * warn again. Event tests have the simulated SDK write to a temporary file and parse that file
 * back. Table tests run SetUp and TearDown around each row, so that one row's config does not
 * reach the next.
 */
#include "services/game/RemoteData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "GameplayFixture.h"
#include "services/sdk/SimulatedSdk.h"

namespace {

using game::RemoteData;

class RemoteDataTest : public gameplay_test::GameplayFixture {
protected:
    // Stands in for a finished fetch: the JSON goes straight to the component's receiver. Settings
    // are passed as JSON strings, numbers and booleans included, since parsing that text is what
    // is tested. A test may call this again to deliver a newer answer.
    static void Remote(const std::string& json) {
        engine::GameObject* o = engine::GameObject::Create("FirebaseRemoteConfig");
        o->AddComponent<sdk::FirebaseRemoteConfig>()->ConfigJsonReceiver(json);
    }
};

// Remote is not called here, so each getter shows its built-in default. SPIN_ENABLED is the one
// switch that is on by default, and the frequencies and the placement are 1 or 3 rather than 60.
TEST_F(RemoteDataTest, WithNothingFetchedEveryOfferAndAdIsOffAndTheIntervalsAreAMinute) {
    EXPECT_FALSE(RemoteData::GOLD_BAR_ACTIVE());
    EXPECT_FALSE(RemoteData::REVIEW_MODE());
    EXPECT_FALSE(RemoteData::INTERSTITIALS_ACTIVE());
    EXPECT_EQ(RemoteData::SHOW_FIRST_INT_AT_PLACEMENT(), 1);
    EXPECT_FALSE(RemoteData::RV_RESET_INT_QUE());
    EXPECT_EQ(RemoteData::INTERSTITIAL_AD_TIME_INTERVAL(), 60);
    EXPECT_EQ(RemoteData::INTERSTITIAL_AD_FREQUENCY_INTERVAL(), 1);
    EXPECT_EQ(RemoteData::INTERSTITIAL_AD_INTERVAL_DEPENDENCY(), "AND");
    EXPECT_FALSE(RemoteData::BANNERS_ACTIVE());
    EXPECT_FALSE(RemoteData::EMBEDDED_SQUARE_ACTIVE());
    EXPECT_EQ(RemoteData::FLYING_REWARDED_AD_TIME_INTERVAL(), 60);
    EXPECT_EQ(RemoteData::OUT_OF_CASH_TIME_INTERVAL(), 60);
    EXPECT_EQ(RemoteData::FREE_LEVEL_FREQUENCY(), 3);
    EXPECT_EQ(RemoteData::FREE_LEVEL_TIME_INTERVAL(), 60);
    EXPECT_EQ(RemoteData::FREE_LEVEL_INTERVAL_DEPENDENCY(), "AND");
    EXPECT_TRUE(RemoteData::SPIN_ENABLED());
    EXPECT_FALSE(RemoteData::FLYING_REWARDED_ACTIVE());
    EXPECT_FALSE(RemoteData::OUT_OF_CASH_ACTIVE());
    EXPECT_FALSE(RemoteData::VIP_COSTUMER_ACTIVE());
}

TEST_F(RemoteDataTest, PresentValuesAreParsedAndUnparseableOnesGiveTheDefault) {
    // One text is stored under three keys and read as two booleans and a number. The booleans have
    // opposite defaults, which tells a parsed false from a fallback: "False" turns spin off, while
    // "yes" leaves gold false and spin true.
    struct Case {
        const char* value;
        bool gold;              // GOLD_BAR_ACTIVE, default false
        bool spin;              // SPIN_ENABLED, default true
        std::int32_t interval;  // OUT_OF_CASH_TIME_INTERVAL, default 60
    };
    // Booleans ignore case and surrounding spaces but accept only the words, so "1" is a number
    // and not a true. Numbers may carry one plus sign. "-3" parses but is below the setting's
    // range, and "99999999999" does not fit 32 bits; both give 60.
    for (const Case& c : std::vector<Case>{{"TRUE", true, true, 60},
                                           {" true ", true, true, 60},
                                           {"False", false, false, 60},
                                           {"", false, true, 60},
                                           {"yes", false, true, 60},
                                           {"1", false, true, 1},
                                           {" 42 ", false, true, 42},
                                           {"+5", false, true, 5},
                                           {"-3", false, true, 60},
                                           {"4.5", false, true, 60},
                                           {"+-4", false, true, 60},
                                           {"99999999999", false, true, 60},
                                           {"ten", false, true, 60}}) {
        // The framework has already run SetUp once and runs TearDown again after the body, so both
        // have to bear being called twice in a row. This holds for the other table tests too.
        SetUp();
        nlohmann::json config{
            {"GOLD_BAR_ACTIVE", c.value}, {"SPIN_ENABLED", c.value}, {"OUT_OF_CASH_TIME_INTERVAL", c.value}};
        Remote(config.dump());
        EXPECT_EQ(RemoteData::GOLD_BAR_ACTIVE(), c.gold) << "'" << c.value << "'";
        EXPECT_EQ(RemoteData::SPIN_ENABLED(), c.spin) << "'" << c.value << "'";
        EXPECT_EQ(RemoteData::OUT_OF_CASH_TIME_INTERVAL(), c.interval) << "'" << c.value << "'";
        TearDown();
    }
}

TEST_F(RemoteDataTest, NumbersOutsideTheirSensibleRangeAreRefusedWithOneWarningAndGiveTheDefault) {
    struct Case {
        const char* key;
        // The getters are static, so a plain function pointer lets one loop read different
        // settings.
        std::int32_t (*read)();
        const char* value;
        std::int32_t expected;
        bool refused;
    };
    // Rows sit on both sides of a limit where they can: for the flying reward 1 and 86400 are
    // taken, 0 and 86401 refused. The lower limit differs by setting, as the out-of-cash and
    // free-level intervals accept 0. A refused value gives the default and is not clamped, so
    // 86401 becomes 60 and not 86400.
    const Case cases[] = {
        {"FLYING_REWARDED_AD_TIME_INTERVAL", RemoteData::FLYING_REWARDED_AD_TIME_INTERVAL, "0", 60, true},
        {"FLYING_REWARDED_AD_TIME_INTERVAL", RemoteData::FLYING_REWARDED_AD_TIME_INTERVAL, "-5", 60, true},
        {"FLYING_REWARDED_AD_TIME_INTERVAL", RemoteData::FLYING_REWARDED_AD_TIME_INTERVAL, "1", 1, false},
        {"FLYING_REWARDED_AD_TIME_INTERVAL", RemoteData::FLYING_REWARDED_AD_TIME_INTERVAL, "86400", 86400,
         false},
        {"FLYING_REWARDED_AD_TIME_INTERVAL", RemoteData::FLYING_REWARDED_AD_TIME_INTERVAL, "86401", 60, true},
        {"OUT_OF_CASH_TIME_INTERVAL", RemoteData::OUT_OF_CASH_TIME_INTERVAL, "0", 0, false},
        {"OUT_OF_CASH_TIME_INTERVAL", RemoteData::OUT_OF_CASH_TIME_INTERVAL, "-1", 60, true},
        {"FREE_LEVEL_TIME_INTERVAL", RemoteData::FREE_LEVEL_TIME_INTERVAL, "0", 0, false},
        {"FREE_LEVEL_TIME_INTERVAL", RemoteData::FREE_LEVEL_TIME_INTERVAL, "-60", 60, true},
        {"INTERSTITIAL_AD_TIME_INTERVAL", RemoteData::INTERSTITIAL_AD_TIME_INTERVAL, "-30", 60, true},
        {"INTERSTITIAL_AD_TIME_INTERVAL", RemoteData::INTERSTITIAL_AD_TIME_INTERVAL, "100000", 60, true},
        {"INTERSTITIAL_AD_FREQUENCY_INTERVAL", RemoteData::INTERSTITIAL_AD_FREQUENCY_INTERVAL, "0", 0, false},
        {"INTERSTITIAL_AD_FREQUENCY_INTERVAL", RemoteData::INTERSTITIAL_AD_FREQUENCY_INTERVAL, "-2", 1, true},
        {"INTERSTITIAL_AD_FREQUENCY_INTERVAL", RemoteData::INTERSTITIAL_AD_FREQUENCY_INTERVAL, "1001", 1,
         true},
        {"FREE_LEVEL_FREQUENCY", RemoteData::FREE_LEVEL_FREQUENCY, "0", 0, false},
        {"FREE_LEVEL_FREQUENCY", RemoteData::FREE_LEVEL_FREQUENCY, "-1", 3, true},
        {"SHOW_FIRST_INT_AT_PLACEMENT", RemoteData::SHOW_FIRST_INT_AT_PLACEMENT, "0", 1, true},
        {"SHOW_FIRST_INT_AT_PLACEMENT", RemoteData::SHOW_FIRST_INT_AT_PLACEMENT, "5", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        SetUp();
        Remote(nlohmann::json{{c.key, c.value}}.dump());
        // Three reads of the same value, so that a warning repeated on each read would show up in
        // the count below.
        for (int read = 0; read < 3; ++read) EXPECT_EQ(c.read(), c.expected);
        const std::string named = std::string(c.key) + " = \"" + c.value + "\"";
        // Logged only tells whether a line is there, so the lines naming this key and value are
        // counted by hand.
        auto warnings = std::count_if(log.begin(), log.end(), [&](const std::string& line) {
            return line.find(named) != std::string::npos;
        });
        EXPECT_EQ(warnings, c.refused ? 1 : 0) << "read three times, said once";
        if (c.refused) {
            // In a refused row the expected value is the default itself, so it can be used to
            // build the message.
            EXPECT_TRUE(Logged("the default " + std::to_string(c.expected) + " is used"));
        }
        TearDown();
    }
}

TEST_F(RemoteDataTest, ThePriceMultiplierIsAPositiveNumberInItsRangeOrTheDefaultOneWithOneWarning) {
    EXPECT_EQ(RemoteData::PRICE_MULTIPLIER(), 1) << "nothing fetched";
    struct Case {
        const char* value;
        double expected;
        // The empty text has no refusal either: it gives the default 1 without a warning, as if
        // the key had not been fetched.
        const char* refusal;  // nullptr: taken
    };
    // Both limits, 0.1 and 100, are themselves accepted. The whole text has to be a number, so
    // "2x" is refused rather than read as 2. "nan" and "inf" count as no number, and so does
    // "1e999", which is too large for a double, instead of being reported as out of range.
    const Case cases[] = {
        {"2", 2, nullptr},
        {" 0.35 ", 0.35, nullptr},
        {"+1.5", 1.5, nullptr},
        {"0.1", 0.1, nullptr},
        {"100", 100, nullptr},
        {"", 1, nullptr},
        {"0.05", 1, "is outside 0.1 to 100"},
        {"0", 1, "is outside 0.1 to 100"},
        {"-2", 1, "is outside 0.1 to 100"},
        {"250", 1, "is outside 0.1 to 100"},
        {"double", 1, "is not a number"},
        {"2x", 1, "is not a number"},
        {"nan", 1, "is not a number"},
        {"inf", 1, "is not a number"},
        {"1e999", 1, "is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.value + "'");
        SetUp();
        Remote(nlohmann::json{{"PRICE_MULTIPLIER", c.value}}.dump());
        for (int read = 0; read < 3; ++read) EXPECT_DOUBLE_EQ(RemoteData::PRICE_MULTIPLIER(), c.expected);
        const std::string named = std::string("PRICE_MULTIPLIER = \"") + c.value + "\"";
        auto warnings = std::count_if(log.begin(), log.end(), [&](const std::string& line) {
            return line.find(named) != std::string::npos;
        });
        EXPECT_EQ(warnings, c.refusal != nullptr ? 1 : 0) << "read three times, said once";
        if (c.refusal != nullptr) {
            // For "250" the full line is: PRICE_MULTIPLIER = "250" is outside 0.1 to 100; the
            // default 1 is used.
            EXPECT_TRUE(Logged(named + " " + c.refusal + "; the default 1 is used"));
        }
        TearDown();
    }
}

// A start has nothing fetched yet: it takes the multiplier the last fetch left in the store,
// and what a fetch brings is kept for the next start.
TEST_F(RemoteDataTest, AStartTakesTheMultiplierKeptFromTheLastFetchThroughTheSameCheck) {
    EXPECT_EQ(RemoteData::PriceMultiplierAtStart(), 1) << "never fetched, nothing kept";
    engine::PlayerPrefs::SetString(RemoteData::kKeptPriceMultiplier, "2");
    EXPECT_EQ(RemoteData::PriceMultiplierAtStart(), 2);
    // The stored text is not taken on trust: it passes the same range check as a fetched one, with
    // the same warning.
    engine::PlayerPrefs::SetString(RemoteData::kKeptPriceMultiplier, "5000");
    EXPECT_EQ(RemoteData::PriceMultiplierAtStart(), 1);
    EXPECT_TRUE(Logged("PRICE_MULTIPLIER = \"5000\" is outside 0.1 to 100; the default 1 is used"));

    // The fetched 3 wins over the 5000 still in the store.
    Remote(R"({"PRICE_MULTIPLIER": "3"})");
    EXPECT_EQ(RemoteData::PriceMultiplierAtStart(), 3) << "an answer in hand counts";
    // Overwrites the stored "5000", so the next start would begin with 3.
    RemoteData::KeepPriceMultiplier();
    EXPECT_EQ(engine::PlayerPrefs::GetString(RemoteData::kKeptPriceMultiplier), "3");
}

// A start with no stored key already uses 1, so storing the default would add nothing. The fetched
// "0" is refused and resolves to 1, which makes it the same case.
TEST_F(RemoteDataTest, AFetchOfTheDefaultMultiplierWritesNothing) {
    Remote(R"({"PRICE_MULTIPLIER": "1"})");
    RemoteData::KeepPriceMultiplier();
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(RemoteData::kKeptPriceMultiplier));
    Remote(R"({"PRICE_MULTIPLIER": "0"})");
    RemoteData::KeepPriceMultiplier();
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(RemoteData::kKeptPriceMultiplier)) << "a refused value keeps 1";
}

TEST_F(RemoteDataTest, AnUnreadableValueIsNamedInAWarningUntilAnotherOneArrives) {
    Remote(R"({"GOLD_BAR_ACTIVE": "yes", "OUT_OF_CASH_TIME_INTERVAL": "ten"})");
    EXPECT_FALSE(RemoteData::GOLD_BAR_ACTIVE());
    EXPECT_FALSE(RemoteData::GOLD_BAR_ACTIVE());
    EXPECT_EQ(RemoteData::OUT_OF_CASH_TIME_INTERVAL(), 60);
    EXPECT_TRUE(Logged("GOLD_BAR_ACTIVE = \"yes\" is not true or false; the default false is used"));
    EXPECT_TRUE(Logged("OUT_OF_CASH_TIME_INTERVAL = \"ten\" is not a whole number; the default 60 is used"));
    // Comparing the log size catches a further line of any wording, not just a repeat of the known
    // warning.
    const std::size_t said = log.size();
    EXPECT_FALSE(RemoteData::GOLD_BAR_ACTIVE());
    EXPECT_EQ(log.size(), said);
    // A different bad value for the same key is reported again, so the silence belongs to the
    // value and not to the key.
    Remote(R"({"GOLD_BAR_ACTIVE": "on"})");
    EXPECT_FALSE(RemoteData::GOLD_BAR_ACTIVE());
    EXPECT_TRUE(Logged("GOLD_BAR_ACTIVE = \"on\""));
}

TEST_F(RemoteDataTest, ReviewModeIsTheTrimmedValueEqualToThisVersionAndSwitchesAdsOff) {
    struct Case {
        const char* value;
        bool review;
    };
    // The comparison is on text, not on numbers: "1.10" does not match 1.1, and neither does a
    // leading v. Only surrounding spaces are ignored.
    for (const Case& c :
         std::vector<Case>{{" 1.1 ", true}, {"1.1", true}, {"1.10", false}, {"v1.1", false}, {"", false}}) {
        SetUp();
        // The three ad switches are fetched as true, so review mode is the only thing that can
        // turn them off.
        Remote(nlohmann::json{{"REVIEW_MODE_ANDROID", c.value},
                              {"INTERSTITIALS_ACTIVE", "true"},
                              {"BANNERS_ACTIVE", "true"},
                              {"EMBEDDED_SQUARE_ACTIVE", "true"}}
                   .dump());
        EXPECT_EQ(RemoteData::REVIEW_MODE(), c.review) << "'" << c.value << "'";
        EXPECT_EQ(RemoteData::INTERSTITIALS_ACTIVE(), !c.review);
        EXPECT_EQ(RemoteData::BANNERS_ACTIVE(), !c.review);
        EXPECT_EQ(RemoteData::EMBEDDED_SQUARE_ACTIVE(), !c.review);
        TearDown();
    }
}

// Unlike booleans and numbers, these texts are neither trimmed nor changed in case: " or " comes
// back with its spaces. Code that compares them with "AND" or "OR" has to reckon with that.
TEST_F(RemoteDataTest, TextSettingsAreUsedAsFetched) {
    Remote(R"({"INTERSTITIAL_AD_INTERVAL_DEPENDENCY": " or ", "FREE_LEVEL_INTERVAL_DEPENDENCY": "OR"})");
    EXPECT_EQ(RemoteData::INTERSTITIAL_AD_INTERVAL_DEPENDENCY(), " or ");
    EXPECT_EQ(RemoteData::FREE_LEVEL_INTERVAL_DEPENDENCY(), "OR");
}

// The events leave through the facade and the analytics bridge into the native events file.
class EventPathTest : public RemoteDataTest {
protected:
    void SetUp() override {
        RemoteDataTest::SetUp();
        // The process id keeps test processes running at the same time from writing to one file.
        file_ = std::filesystem::temp_directory_path() /
                ("remote_data_events_" + std::to_string(::getpid()) + ".jsonl");
        // A file left behind by an earlier run would add its lines to the events counted here.
        std::filesystem::remove(file_);
        sdk::SimSdkSettings settings;
        settings.eventsFile = file_.string();
        sdk::ConfigureSimulatedSdk(settings);
    }
    void TearDown() override {
        RemoteDataTest::TearDown();
        std::filesystem::remove(file_);
    }
    // The logged events: name and parameters (as text) of every logEvent line.
    std::vector<std::pair<std::string, nlohmann::json>> Events() const {
        std::vector<std::pair<std::string, nlohmann::json>> out;
        // If nothing has been written the file cannot be opened, the loop does not run and the
        // result is empty. Otherwise each line is one JSON object, and a malformed line makes
        // parse throw and fails the test.
        std::ifstream in(file_);
        for (std::string line; std::getline(in, line);) {
            nlohmann::json j = nlohmann::json::parse(line);
            if (j.value("method", "") != "logEvent") continue;
            // Starts as an empty object, not null, so an event without parameters still compares
            // as an object. Each parameter is stored as an object of its own, of which only
            // "value" is kept: {"level": {"value": "3"}} becomes {"level": "3"}.
            nlohmann::json params = nlohmann::json::object();
            if (j.contains("parameters"))
                for (auto& [k, v] : j["parameters"].items()) params[k] = v["value"];
            out.emplace_back(j["event"].get<std::string>(), params);
        }
        return out;
    }
    std::filesystem::path file_;
};

TEST_F(EventPathTest, PairsBecomeStringParametersOfOneEvent) {
    // The list is flat, with names and values taking turns. The values reach the file as strings,
    // so the 3 is compared as "3".
    RemoteData::SendEvent("x", {"level", "3"});
    RemoteData::SendEvent("plain");
    auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, "x");
    EXPECT_EQ(events[0].second, (nlohmann::json{{"level", "3"}}));
    EXPECT_EQ(events[1].first, "plain");
    EXPECT_TRUE(events[1].second.empty());
}

TEST_F(EventPathTest, TheFunnelsNameTwoDigitLevelsBelowAHundred) {
    // Level 5 sends the general level_start and the numbered level_05_start, padded to two digits.
    // Level 100 sends only the general one, completing level 7 again sends two, and a failure has
    // no numbered event. With the currency event that makes seven.
    RemoteData::LevelStartFunnel(5, 2);
    RemoteData::LevelStartFunnel(100, 1);
    RemoteData::LevelCompletedFunnel(7, 1);
    RemoteData::LevelFailedFunnel(12);
    RemoteData::EarnSoftCurrency(250);
    auto events = Events();
    std::vector<std::string> names;
    for (auto& e : events) names.push_back(e.first);
    EXPECT_EQ(names,
              (std::vector<std::string>{"level_start", "level_05_start", "level_start", "level_completed",
                                        "level_07_completed", "level_failed", "earn_soft_currency"}));
    // The indexes follow the list of names above: 0 is the first level_start, 3 is level_completed
    // and 6 is earn_soft_currency. The order of keys does not matter when JSON objects are
    // compared.
    EXPECT_EQ(events[0].second, (nlohmann::json{{"level_id", "5"}, {"attempt", "2"}}));
    EXPECT_EQ(events[3].second,
              (nlohmann::json{{"attempt", "1"}, {"level_id", "7"}, {"ads_watched_to_continue", "0"}}));
    EXPECT_EQ(events[6].second, (nlohmann::json{{"amount", "250"}}));
}

TEST_F(EventPathTest, ADanglingParameterNameIsLeftOutWithAWarning) {
    // Three entries make one pair and a leftover name. The event is still sent with the complete
    // pair, and the leftover is named in the log.
    RemoteData::SendEvent("x", {"level", "3", "orphan"});
    auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second, (nlohmann::json{{"level", "3"}}));
    EXPECT_TRUE(Logged("'orphan' without a value"));
}

}  // namespace
