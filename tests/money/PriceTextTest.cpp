/*
 * Turns cash amounts into their short labels and compares them with a table of expected texts. The
 * one test body runs once per row, so a new case needs a new row and no new code.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "money/MyExtensions.h"

namespace {

struct PriceCase {
    std::int32_t amount;
    const char* text;
};

class PriceText : public ::testing::TestWithParam<PriceCase> {};

TEST_P(PriceText, ShowsTheShortFormWithCutDecimals) {
    EXPECT_EQ(game::MyExtensions::ToPriceText(GetParam().amount), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, PriceText,
                         ::testing::Values(
                             // In full up to 998, negatives included.
                             PriceCase{0, "0"}, PriceCase{-5, "-5"}, PriceCase{-5000, "-5000"},
                             PriceCase{7, "7"}, PriceCase{998, "998"},
                             // Two decimals, cut: 999 already reads in thousands.
                             PriceCase{999, "0.99k"}, PriceCase{1000, "1.00k"}, PriceCase{1005, "1.00k"},
                             PriceCase{1059, "1.05k"}, PriceCase{1999, "1.99k"}, PriceCase{2050, "2.05k"},
                             PriceCase{9998, "9.99k"},
                             // One decimal, cut; no unit above "k".
                             PriceCase{9999, "9.9k"}, PriceCase{10000, "10.0k"}, PriceCase{10099, "10.0k"},
                             PriceCase{123456, "123.4k"}, PriceCase{1000000, "1000.0k"},
                             PriceCase{2500000, "2500.0k"},
                             PriceCase{std::numeric_limits<std::int32_t>::max(), "2147483.6k"}));

}  // namespace
