/*
 * Checks the two text routes into AdNetSettings: ReadAdNetSettings, which takes a whole JSON
 * object, and ApplyAdNetFlag, which takes one command-line flag with its value. Both write into
 * the caller's struct, return false to refuse and explain the refusal in an error string. The
 * tests want each refusal to name the key or flag at fault, and use fillRate as the witness that a
 * refused input changed nothing. Both functions are called on local structs, so no engine or
 * network is set up.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/adnet/AdNetSettings.h"

namespace {

using engine::AdNetSettings;
using engine::RewardedOutcome;
using nlohmann::json;

TEST(AdNetSettings, ReadsEveryKeyOfAFullObject) {
    json j = json::parse(R"({
        "mediation": "IS", "rewarded": "skip", "fillRate": 0.25, "latency": 2, "initDelay": 0,
        "expirySeconds": 60, "rewardedSeconds": 30, "skipAfterSeconds": 4, "interstitialSeconds": 6,
        "interstitialCloseAfter": 2, "closeDelay": 0.25, "playFailRate": 0.1, "clickRate": 0.5,
        "bannerWidth": 300, "bannerHeight": 60, "autoViewer": false,
        "placementCaps": {"Main_Menu": 2, "Never": 0}, "segmentName": "whales",
        "revenue": {"interstitial": 0.02, "rewarded": 0.04, "banner": 0.001, "spread": 0, "missingRate": 0.5},
        "country": "DE", "appVersion": "2.0", "seed": 7})");
    AdNetSettings s;
    std::string error;
    ASSERT_TRUE(engine::ReadAdNetSettings(j, s, error)) << error;
    EXPECT_EQ(s.mediation, "IS");
    EXPECT_EQ(s.rewarded, RewardedOutcome::Skip);
    EXPECT_DOUBLE_EQ(s.fillRate, 0.25);
    EXPECT_DOUBLE_EQ(s.latency, 2);
    EXPECT_FALSE(s.autoViewer);
    EXPECT_EQ(s.placementCaps.at("Main_Menu"), 2);
    // A cap of 0 has to survive as an entry. at() throws when the key is absent, so a dropped
    // entry fails here instead of reading as 0.
    EXPECT_EQ(s.placementCaps.at("Never"), 0);
    EXPECT_DOUBLE_EQ(s.revenue.missingRate, 0.5);
    EXPECT_EQ(s.bannerHeight, 60);
    EXPECT_EQ(s.seed, 7u);
}

TEST(AdNetSettings, ABadValueIsNamedAndLeavesTheSettingsAsTheyWere) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // For nested objects the expected fragment starts with the outer key, so a bad spread must be
    // reported as "revenue: 'spread'" and not just as 'spread'.
    const Case cases[] = {
        {R"({"fillRate": 1.5})", "'fillRate'"},
        {R"({"fillRate": "half"})", "'fillRate' must be a number"},
        {R"({"rewarded": "maybe"})", "'rewarded'"},
        {R"({"mediation": "XX"})", "'mediation'"},
        {R"({"latency": -1})", "'latency'"},
        {R"({"bannerHeight": 0.5})", "'bannerHeight' must be a whole number"},
        {R"({"placementCaps": {"a": -1}})", "placementCaps: 'a'"},
        {R"({"revenue": {"spread": 2}})", "revenue: 'spread'"},
        {R"({"revenue": {"tips": 1}})", "revenue: 'tips'"},
        {R"({"fill": 1})", "'fill' is not an adnet setting"},
        {R"([1, 2])", "expected an object"},
    };
    for (const Case& c : cases) {
        AdNetSettings s;
        // Set before the read so that a value stored ahead of its range check is caught: the first
        // case would then leave 1.5 here.
        s.fillRate = 0.75;
        std::string error;
        EXPECT_FALSE(engine::ReadAdNetSettings(json::parse(c.json), s, error)) << c.json;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.json << " gave: " << error;
        EXPECT_DOUBLE_EQ(s.fillRate, 0.75) << c.json;
    }
}

TEST(AdNetSettings, FlagsSetTheirValuesAndRefuseNonsense) {
    AdNetSettings s;
    std::string error;
    EXPECT_TRUE(engine::ApplyAdNetFlag("--rewarded", "unavailable", s, error));
    EXPECT_EQ(s.rewarded, RewardedOutcome::Unavailable);
    EXPECT_TRUE(engine::ApplyAdNetFlag("--fill", "0.4", s, error));
    EXPECT_DOUBLE_EQ(s.fillRate, 0.4);
    EXPECT_TRUE(engine::ApplyAdNetFlag("--ads-mediation", "MP", s, error));
    EXPECT_EQ(s.mediation, "MP");
    EXPECT_TRUE(engine::ApplyAdNetFlag("--ad-latency", "0", s, error));
    EXPECT_DOUBLE_EQ(s.latency, 0);
    EXPECT_TRUE(engine::ApplyAdNetFlag("--ad-viewer", "host", s, error));
    EXPECT_FALSE(s.autoViewer);

    // "0.5x" and "" show that the whole value must parse as a number, "mp" that mediation names
    // are case-sensitive, and "--fil" that a shortened flag is unknown.
    const std::pair<const char*, const char*> bad[] = {
        {"--rewarded", "watch"},   {"--fill", "2"},        {"--fill", "0.5x"},       {"--fill", ""},
        {"--ads-mediation", "mp"}, {"--ad-latency", "-3"}, {"--ad-viewer", "robot"}, {"--fil", "1"},
    };
    for (auto [flag, value] : bad) {
        AdNetSettings before = s;
        // Several rows share the flag --fill, so an old message left in place would satisfy the
        // search below.
        error.clear();
        EXPECT_FALSE(engine::ApplyAdNetFlag(flag, value, s, error)) << flag << " " << value;
        EXPECT_NE(error.find(flag), std::string::npos) << error;
        EXPECT_DOUBLE_EQ(s.fillRate, before.fillRate);
    }
    EXPECT_TRUE(engine::IsAdNetFlag("--fill"));
    EXPECT_FALSE(engine::IsAdNetFlag("--seed"));
}

}  // namespace
