/*
 * Checks how a message is composed from a format and its arguments, how single values turn into
 * text, and how switches become a severity mask. The format cases run as a table through one
 * parameterised test, where the argument count decides which arguments the placeholders see. The
 * value tests go through LogArg::ToString, and a type that counts its own streaming shows when
 * rendering happens.
 */
#include <gtest/gtest.h>

#include <array>
#include <ostream>

#include "logging/MessageArgs.h"
#include "logging/Severity.h"

namespace {

using namespace Talvik::FilteredLogger;

struct FormatCase {
    const char* format;
    std::int16_t argsCount;
    const char* expected;
};

class MessageArgsTest : public testing::TestWithParam<FormatCase> {};

// The direct arguments (x, 7, true) and the list (a, 2, 3.5, d) share no text, so the result shows
// which source was used. Counts 1 to 3 read the direct ones and 0x7fff reads the list.
TEST_P(MessageArgsTest, ComposesTheFormatWithTheCountedArguments) {
    const FormatCase& c = GetParam();
    std::array<LogArg, 4> list{LogArg("a"), LogArg(2), LogArg(3.5), LogArg("d")};
    MessageArgs args{c.format, LogArg("x"), LogArg(7), LogArg(true), c.argsCount, list};
    EXPECT_EQ(args.GetMessage(), c.expected) << c.format << " / " << c.argsCount;
}

// In "{{{0}}}" the outer pairs become single braces and the inner {0} becomes x, giving "{x}".
// Width 4 pads x with three spaces on the left, and -3 pads 7 with two on the right. With count 1,
// {1} stays as written although a second argument was passed.
INSTANTIATE_TEST_SUITE_P(
    Formats, MessageArgsTest,
    testing::Values(FormatCase{"{0}+{1}", 2, "x+7"},                       //
                    FormatCase{"{0}", 1, "x"},                             //
                    FormatCase{"{2}{1}{0}", 3, "true7x"},                  //
                    FormatCase{"{0} {1} {2} {3}", 0x7fff, "a 2 3.5 d"},    // the parameter list
                    FormatCase{"{0}+{1}", 0, "{0}+{1}"},                   // a bare format is left alone
                    FormatCase{"{{0}}", 0, "{{0}}"},                       //
                    FormatCase{"{5}", 42, "{5}"},                          // unknown counts leave it alone
                    FormatCase{"{{{0}}}", 1, "{x}"},                       // doubled braces are literal
                    FormatCase{"[{0,4}][{1,-3}]", 2, "[   x][7  ]"},       // alignment
                    FormatCase{"{0:F2}", 2, "x"},                          // format strings are ignored
                    FormatCase{"{1} of {0}", 1, "{1} of x"},               // a missing argument stays visible
                    FormatCase{"open { and } close", 1, "open { and } close"},
                    FormatCase{"{0", 1, "{0"}));

struct Money {
    int amount;
};
// Sits in the same namespace as Money, so argument-dependent lookup finds it from the logging
// code.
std::ostream& operator<<(std::ostream& os, const Money& m) { return os << m.amount << " cash"; }
enum class Mode : int { A = 3 };

// Pointers print what they point to, and each null prints "Null"; streaming a null const char*
// directly would be undefined. 0.1f must not show the digits that widening to double would add.
TEST(LogArg, WritesTheTextFormOfEachKindOfValue) {
    const char* none = nullptr;
    Money money{12};
    const Money* moneyPtr = &money;
    const Money* nullMoney = nullptr;
    std::string owned = "owned";
    EXPECT_EQ(LogArg(-5).ToString(), "-5");
    EXPECT_EQ(LogArg(5u).ToString(), "5");
    EXPECT_EQ(LogArg(0.1f).ToString(), "0.1");
    EXPECT_EQ(LogArg(2.5).ToString(), "2.5");
    EXPECT_EQ(LogArg(false).ToString(), "false");
    EXPECT_EQ(LogArg('c').ToString(), "c");
    EXPECT_EQ(LogArg(Mode::A).ToString(), "3");
    EXPECT_EQ(LogArg(owned).ToString(), "owned");
    EXPECT_EQ(LogArg(money).ToString(), "12 cash");
    EXPECT_EQ(LogArg(moneyPtr).ToString(), "12 cash");
    EXPECT_EQ(LogArg(nullMoney).ToString(), "Null");
    EXPECT_EQ(LogArg(none).ToString(), "Null");
    EXPECT_EQ(LogArg(nullptr).ToString(), "Null");
}

// Counts through a pointer, so a copy of the value still adds to the same counter and a const one
// can too.
struct Counted {
    int* renders;
};
std::ostream& operator<<(std::ostream& os, const Counted& c) {
    ++*c.renders;
    return os << "counted";
}

TEST(LogArg, RendersNothingUntilAsked) {
    int renders = 0;
    Counted value{&renders};
    LogArg arg(value);
    MessageArgs args{"{0}", arg, nullptr, nullptr, 1, {}};
    EXPECT_EQ(renders, 0);
    EXPECT_EQ(args.GetMessage(), "counted");
    EXPECT_EQ(renders, 1);
}

// The switches are ordered info, warning, error. A fourth entry in the array changes nothing.
TEST(Severity, EvaluatesAMaskFromThreeSwitches) {
    EXPECT_EQ(EvaluateSeverityFilter(true, false, true), Severity::Info | Severity::Error);
    EXPECT_EQ(EvaluateSeverityFilter(false, false, false), Severity::None);
    const bool all[] = {true, true, true, false};
    const bool warningOnly[] = {false, true};  // the missing error switch counts as off
    EXPECT_EQ(EvaluateSeverityFilter(all), Severity::All);
    EXPECT_EQ(EvaluateSeverityFilter(warningOnly), Severity::Warning);
}

}  // namespace
