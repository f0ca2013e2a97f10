/*
 * Checks the two conversions between a revenue amount and its text: what ParseRevenue accepts or
 * refuses, and that FormatRevenue's text reads back as the same number.
 */
#include <gtest/gtest.h>

#include <limits>

#include "sdk/tracking/AdImpressionTracker.h"

namespace {

using sdk::AdImpressionTracker;

TEST(RevenueText, ReadsTheStylesAStoredRevenueMayHave) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Parentheses mean a negative amount, so "(3)" is -3 and a second sign inside them is refused.
    // "1e999" is well formed but too large for a double.
    const Case cases[] = {
        {"0.15", 0.15},
        {" 2.5 ", 2.5},
        {"+1", 1},
        {"-0.5", -0.5},
        {"1,234.5", 1234.5},
        {"(3)", -3},
        {"1e-3", 0.001},
        {".5", 0.5},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1.5x", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
        {"1e999", std::nullopt},
        {"--1", std::nullopt},
        {"(-1)", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdImpressionTracker::ParseRevenue(c.text), c.value) << '"' << c.text << '"';
}

TEST(RevenueText, WritesTheShortestTextThatReadsBack) {
    // The comparison is exact, so 0.30000000000000004 must keep all 17 digits and not shrink to
    // 0.3.
    for (double v : {0.0, 0.1, 0.15, 2.0, 1234.5678, 1e-7, 0.30000000000000004}) {
        std::string text = AdImpressionTracker::FormatRevenue(v);
        EXPECT_EQ(AdImpressionTracker::ParseRevenue(text), v) << text;
    }
    EXPECT_EQ(AdImpressionTracker::FormatRevenue(0.1), "0.1");
    EXPECT_EQ(AdImpressionTracker::FormatRevenue(2), "2");
}

}  // namespace
