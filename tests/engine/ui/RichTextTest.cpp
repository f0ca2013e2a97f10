/*
 * Checks how marked-up label text is cut into runs of one size and colour. A table of inputs
 * drives RichText::Parse with a base size of 40 and white, separate tests cover alpha and Strip,
 * and the last one follows a Text component whose runs must change with its string, font size,
 * colour and rich-text switch. The run printer stands in the engine namespace beside TextRun's
 * other operations, where gtest finds it by argument-dependent lookup.
 */
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/ui/Text.h"

namespace engine {

void PrintTo(const TextRun& r, std::ostream* os) {
    *os << "{\"" << r.text << "\", " << r.size << ", " << r.color.ToHex() << "}";
}

namespace {

constexpr Color kWhite{1, 1, 1, 1};
// FromHex writes through an out parameter, so this is built at run time. Runs are compared
// exactly, and a hand-rounded float could miss by a bit.
const Color kGreen = [] {
    Color c;
    Color::FromHex("#2AEF14", c);
    return c;
}();
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

struct RichCase {
    const char* name;
    const char* text;
    std::vector<TextRun> runs;  // parsed at size 40 in white
};

class RichTextParse : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichTextParse, GivesStyledRuns) {
    EXPECT_EQ(RichText::Parse(GetParam().text, 40, kWhite), GetParam().runs);
}

// The closing lambda turns the first field into the gtest name, so names must be unique and hold
// only letters, digits or underscores. Percentages apply to the size in force: 80% of 40 is 32,
// and 50% inside 50% is 10.
INSTANTIATE_TEST_SUITE_P(
    Tags, RichTextParse,
    ::testing::Values(
        RichCase{"plain", "Unlock", {{"Unlock", 40, kWhite}}},
        RichCase{"empty", "", {}},
        RichCase{"pickupLabel", "<size=80%>$</size><color=#2AEF14>25", {{"$", 32, kWhite}, {"25", 40, kGreen}}},
        RichCase{"nestedSizesCompound",
                 "<size=50%>a<size=50%>b</size>c</size>d",
                 {{"a", 20, kWhite}, {"b", 10, kWhite}, {"c", 20, kWhite}, {"d", 40, kWhite}}},
        RichCase{"absoluteSize", "<size=12>s</size>n", {{"s", 12, kWhite}, {"n", 40, kWhite}}},
        RichCase{"colourOutlivesTheSizeItOpenedIn",
                 "<size=50%><color=#FF0000>r</size>x</color>w",
                 {{"r", 20, kRed}, {"x", 40, kRed}, {"w", 40, kWhite}}},
        RichCase{"nestedColours",
                 "<color=#FF0000>r<color=#0000FF>b</color>r</color>",
                 {{"r", 40, kRed}, {"b", 40, kBlue}, {"r", 40, kRed}}},
        RichCase{"caseBlindNamesAndQuotedValues", "<SIZE=\"50%\">a</Size><Color=\"#0000ff\">b",
                 {{"a", 20, kWhite}, {"b", 40, kBlue}}},
        RichCase{"sameStyleRunsMerge", "<color=#FFFFFF>a</color>b", {{"ab", 40, kWhite}}},
        RichCase{"unknownTagsStayText", "<b>bold</b>", {{"<b>bold</b>", 40, kWhite}}},
        RichCase{"namedColourIsNotRead", "<color=red>x", {{"<color=red>x", 40, kWhite}}},
        RichCase{"badSizeStaysText", "<size=abc>x", {{"<size=abc>x", 40, kWhite}}},
        RichCase{"emptyValueStaysText", "<size=>x", {{"<size=>x", 40, kWhite}}},
        RichCase{"negativeSizeStaysText", "<size=-5>x", {{"<size=-5>x", 40, kWhite}}},
        RichCase{"shortHexStaysText", "<color=#12>x", {{"<color=#12>x", 40, kWhite}}},
        RichCase{"unclosedBracketStaysText", "<size=80%x", {{"<size=80%x", 40, kWhite}}},
        RichCase{"strayClosingTagStaysText", "</size>x", {{"</size>x", 40, kWhite}}},
        RichCase{"lessThanSignInText", "a < b <size=50%>c", {{"a < b ", 40, kWhite}, {"c", 20, kWhite}}},
        RichCase{"bracketInsideATag", "<size=<size=50%>x", {{"<size=", 40, kWhite}, {"x", 20, kWhite}}},
        RichCase{"emptyBrackets", "<>", {{"<>", 40, kWhite}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The tag's alpha is multiplied by the label's: 0x80 is 128, so 128/255 of 0.5 gives about 0.251.
// After the closing tag the label's own 0.5 is back.
TEST(RichTextAlpha, TagColoursKeepFadingWithTheLabel) {
    auto runs = RichText::Parse("<color=#FF000080>x</color>y", 10, {1, 1, 1, 0.5f});
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(runs[0].color.a, 0.5f * 128.0f / 255.0f, 1e-4f);
    EXPECT_NEAR(runs[1].color.a, 0.5f, 1e-6f);
}

TEST(RichTextStrip, LeavesWhatAReaderSees) {
    EXPECT_EQ(RichText::Strip("<size=80%>$</size><color=#2AEF14>25"), "$25");
    EXPECT_EQ(RichText::Strip("<i>x</i>"), "<i>x</i>");
}

// Half of 30 is 15. With rich text off, the tags become literal characters of a single run.
TEST(TextRuns, FollowTheTextAndItsStyle) {
    Text t;
    t.SetText("<size=50%>$</size>9");
    t.SetFontSize(30);
    ASSERT_EQ(t.runs().size(), 2u);
    EXPECT_EQ(t.runs()[0].size, 15);
    t.SetText("<size=50%>$</size>10");
    EXPECT_EQ(t.PlainText(), "$10");
    t.SetColor(kRed);
    EXPECT_EQ(t.runs()[1].color, kRed);
    t.SetRichText(false);
    ASSERT_EQ(t.runs().size(), 1u);
    EXPECT_EQ(t.runs()[0].text, "<size=50%>$</size>10");
}

}  // namespace
}  // namespace engine
