/*
 * Holds the engine's JSON reader to nlohmann::json as the reference. Each table text is parsed by
 * both; a text the reference accepts must give the same tree, compared by SameTree through ToJson,
 * and one it refuses must fail with the same message. The separate tests cover texts nested past
 * the limit of 128, lookup and access on parsed values, moving a document, and number conversions.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/JsonDocument.h"

namespace coretest {
namespace {

using engine::JsonDocument;
using engine::JsonValue;
using nlohmann::json;

// Same kinds all the way down (an unsigned 5 is not a signed 5, 1 is not 1.0) and equal values.
::testing::AssertionResult SameTree(const json& got, const json& want) {
    // Compared first because nlohmann's == converts between number kinds and would take 1 and 1.0
    // as equal.
    if (got.type() != want.type())
        return ::testing::AssertionFailure() << got.dump() << " is a " << got.type_name() << ", expected "
                                             << want.dump() << " (" << want.type_name() << ")";
    if (got.is_structured()) {
        // The loop below stops only at the end of got, so equal sizes keep w inside want.
        if (got.size() != want.size())
            return ::testing::AssertionFailure() << got.dump() << " vs " << want.dump();
        for (auto g = got.begin(), w = want.begin(); g != got.end(); ++g, ++w) {
            // Objects iterate in name order, so members pair up by position. key() throws on an
            // array iterator, hence the is_object test in front.
            if (got.is_object() && g.key() != w.key())
                return ::testing::AssertionFailure() << "member " << g.key() << " where " << w.key() << " is";
            if (auto r = SameTree(*g, *w); !r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (got != want) return ::testing::AssertionFailure() << got.dump() << " vs " << want.dump();
    return ::testing::AssertionSuccess();
}

// One table row: name becomes part of the test's name, and text is a std::string so that it can
// hold NUL characters.
struct Text {
    const char* name;
    std::string text;
};

class Documents : public ::testing::TestWithParam<Text> {};

// Scenes, templates and assets must load exactly as they did when nlohmann::json read them:
// the same documents accepted with the same values, the same refused with the same message.
TEST_P(Documents, AreReadAsTheReferenceParserReadsThem) {
    const std::string& text = GetParam().text;
    JsonDocument doc;
    std::string error;
    const bool read = JsonDocument::Parse(text, doc, error);
    // With exceptions off a bad text gives a discarded value, which decides which half of the test
    // applies; no row states its own outcome.
    json want = json::parse(text, nullptr, false);
    if (want.is_discarded()) {
        EXPECT_FALSE(read);
        std::string message;
        // Parsed again with exceptions on just to get the message. The base class is caught
        // because 1e400 raises out_of_range, not parse_error.
        try {
            want = json::parse(text);
        } catch (const json::exception& e) {
            message = e.what();
        }
        EXPECT_EQ(error, "not valid JSON (" + message + ")");
        return;
    }
    ASSERT_TRUE(read) << error;
    EXPECT_TRUE(SameTree(doc.Root().ToJson(), want));
    // FromJson is the other way to fill a document and has to survive the round trip too.
    EXPECT_TRUE(SameTree(JsonDocument::FromJson(want).Root().ToJson(), want))
        << "converted from nlohmann::json";
}

// Rows with a NUL pass their length, 18 and 8, because a std::string built from a plain literal
// stops at the first NUL. 18446744073709551615 is the largest unsigned 64-bit value and
// -9223372036854775808 the smallest signed one, so one step past either becomes a double.
INSTANTIATE_TEST_SUITE_P(
    Table, Documents,
    ::testing::Values(
        Text{"EmptyObject", "{}"}, Text{"EmptyArray", " [ ] "},
        Text{"Scalars", R"([true, false, null, "x", 1])"},
        Text{"Nested", R"({"a": {"b": [1, {"c": []}, [[]]]}, "d": "e"})"},
        Text{"EveryKindOfSpace", "\t{\r\n \"a\" :\n[ 1 ,\t2 ] }\n"},
        Text{"UnsortedNames", R"({"zebra": 1, "apple": 2, "mango": {"y": 1, "b": 2}})"},
        Text{"RepeatedNameKeepsTheLast", R"({"a": 1, "b": 2, "a": 3, "a": [4]})"},
        Text{"NamesThatShareAPrefix", R"({"ab": 1, "a": 2, "abc": 3, "": 4})"},
        Text{"ByteOrderMark", "\xEF\xBB\xBF{\"a\": 1}"},
        Text{"Escapes", R"(["\"\\\/\b\f\n\r\t", "\u00e9\u20ac", "\ud83d\ude00", "a\u0000b", "\u001F"])"},
        Text{"EscapedNames", R"({"\u0061": 1, "a\"b": 2})"},
        Text{
            "RawUtf8",
            "[\"\xC3\xA9\", \"\xE2\x82\xAC\", \"\xF0\x9F\x98\x80\", \"\xED\x9F\xBF\", \"\xF4\x8F\xBF\xBF\"]"},
        Text{"Integers", "[0, -0, 7, -7, 9223372036854775807, -9223372036854775808, 18446744073709551615]"},
        Text{"IntegersBeyond64BitsAreDoubles",
             "[-9223372036854775809, 18446744073709551616, 123456789012345678901234567890]"},
        Text{"Doubles", "[0.5, -0.0, 1e3, 1E+3, 2.5e-3, 3.4028235e38, -3.4028235677973366e38, 1e308, 0.1]"},
        Text{"BelowTheSmallestDoubleIsZero", "[1e-400, -1e-400, 4.9e-324]"},
        Text{"NulAfterTheValueEndsTheText", std::string("{\"a\": 1}\0 trailing", 18)},
        Text{"NestedToTheLimit", std::string(128, '[') + std::string(128, ']')}, Text{"Empty", ""},
        Text{"OnlySpace", "  \n"}, Text{"Unclosed", "{\"a\": 1"}, Text{"TrailingComma", "[1, 2,]"},
        Text{"TrailingCommaInObject", R"({"a": 1,})"}, Text{"TwoValues", "[1] [2]"},
        Text{"MissingColon", R"({"a" 1})"}, Text{"NameNotAString", "{1: 2}"}, Text{"MissingComma", "[1 2]"},
        Text{"SingleQuotes", "['a']"}, Text{"LeadingZero", "[01]"}, Text{"BareDot", "[1.]"},
        Text{"DotFirst", "[.5]"}, Text{"LonelyMinus", "[-]"}, Text{"EmptyExponent", "[1e]"},
        Text{"PlusSign", "[+1]"}, Text{"NotANumber", "[NaN]"}, Text{"Infinity", "[Infinity]"},
        Text{"BeyondTheLargestDouble", "[1e400]"}, Text{"CutLiteral", "[tru]"},
        Text{"LiteralWithMore", "[nulll]"}, Text{"UnclosedString", "[\"abc"},
        Text{"ControlCharacter", "[\"a\x01\"]"}, Text{"RawNewlineInString", "[\"a\nb\"]"},
        Text{"UnknownEscape", R"(["\x"])"}, Text{"ShortUnicodeEscape", R"(["\u12"])"},
        Text{"LoneHighSurrogate", R"(["\ud800"])"}, Text{"LoneLowSurrogate", R"(["\udc00"])"},
        Text{"HighSurrogateWithoutLow", R"(["\ud800\u0041"])"}, Text{"OverlongUtf8", "[\"\xC0\xAF\"]"},
        Text{"Utf8Surrogate", "[\"\xED\xA0\x80\"]"}, Text{"BeyondUnicode", "[\"\xF4\x90\x80\x80\"]"},
        Text{"CutUtf8", "[\"\xE2\x82\"]"}, Text{"StrayContinuationByte", "[\"\x80\"]"},
        Text{"NulInsideAValue", std::string("[1, \0 2]", 8)}, Text{"BadByteOrderMark", "\xEF\xBB{}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonDocument, ContainersNestedDeeperThanTheLimitAreRefusedWhereverTheTextGoesWrong) {
    // 129 brackets are one too many. The third text has a stray comma long before it gets deep,
    // yet the depth message must win over the syntax error.
    for (const std::string& text :
         {std::string(129, '[') + std::string(129, ']'), "{\"a\": " + std::string(200, '[') + "1",
          "[1,, " + std::string(5000, '[')}) {
        JsonDocument doc;
        std::string error;
        EXPECT_FALSE(JsonDocument::Parse(text, doc, error));
        EXPECT_EQ(error, "nested deeper than 128 levels") << text.substr(0, 12);
    }
}

TEST(JsonDocument, MembersAreFoundByNameAndTextsAreTheFilesOwn) {
    JsonDocument doc;
    std::string error;
    ASSERT_TRUE(JsonDocument::Parse(R"({"b": [10, 20.5, "t\"x"], "a": true, "c": {"d": null}})", doc, error))
        << error;
    const JsonValue& root = doc.Root();
    ASSERT_TRUE(root.IsObject());
    ASSERT_EQ(root.Size(), 3u);
    // "b" comes first in the text but "a" is at index 0, as members are kept in name order. Find
    // hands back the element itself, so the addresses agree.
    EXPECT_EQ(root[0].Key(), "a");
    EXPECT_EQ(root.Find("a"), &root[0]);
    EXPECT_EQ(root.Find("zz"), nullptr);
    EXPECT_EQ(root.Find(""), nullptr);
    const JsonValue* b = root.Find("b");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->IsArray());
    EXPECT_EQ((*b)[0].AsInteger(), 10);
    EXPECT_TRUE((*b)[1].IsFloat());
    EXPECT_EQ((*b)[1].AsDouble(), 20.5);
    EXPECT_EQ((*b)[2].AsString(), "t\"x");
    EXPECT_EQ(b->Find("0"), nullptr) << "an array has no members";
    EXPECT_TRUE(root.Find("c")->Find("d")->IsNull());
    // AsString gives the decoded text, while Dump puts the quotes and the escape back.
    EXPECT_EQ((*b)[2].Dump(), R"("t\"x")");

    JsonDocument moved = std::move(doc);
    // Looked up afresh, since root and b were taken from doc before the move.
    EXPECT_EQ(moved.Root().Find("b")->begin()[2].AsString(), "t\"x") << "a moved document keeps its values";
}

TEST(JsonDocument, AnUnsignedNumberAboveTheLargestSignedOneWrapsAsTheReferenceParserGivesIt) {
    JsonDocument doc;
    std::string error;
    ASSERT_TRUE(JsonDocument::Parse("[18446744073709551615, 16777217]", doc, error)) << error;
    // All 64 bits set reads as -1 when signed. 16777217 is 2^24 + 1, which a float cannot hold, so
    // both sides round to 16777216.
    EXPECT_EQ(doc.Root()[0].AsInteger(), json::parse("18446744073709551615").get<std::int64_t>());
    EXPECT_EQ(doc.Root()[1].AsFloat(), json::parse("16777217").get<float>());
}

}  // namespace
}  // namespace coretest
