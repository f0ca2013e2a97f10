/*
 * Runs the prefs command in-process through RunPrefsCommand and checks its exit code, both output
 * streams and the store it leaves behind. The fixture first fills a database file through
 * SqlitePreferenceStore and lets that store go out of scope before a command opens the same file.
 * Most tests then look at the result through the command's own list and get, while the float test
 * also reads the store directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>

#include "PrefsTestSupport.h"
#include "engine/prefs/PrefsCommand.h"
#include "engine/prefs/SqlitePreferenceStore.h"

namespace {

using testing::HasSubstr;

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

class PrefsCommand : public testing::Test {
protected:
    // There is no EndFrame here: the values must reach the file when the store is destroyed, and
    // the tests rely on that. The table test also calls this directly to rebuild the store for
    // each case.
    void SetUp() override {
        engine::SqlitePreferenceStore store;
        ASSERT_TRUE(store.Open(path_));
        store.SetInt("Level", 3);
        store.SetFloat("Speed", 1.5f);
        store.SetString("Name", "Ann");
        store.SetString("semi;colon'key", "it's; fine");
    }

    // "@DB" in an argument stands for the test's database path.
    Outcome Run(std::vector<std::string> args) const {
        // The arguments are taken by value, so the caller's table keeps its placeholders.
        // Searching inside the argument, not comparing the whole of it, lets "--prefs=@DB" work
        // too.
        for (std::string& arg : args)
            if (auto at = arg.find("@DB"); at != std::string::npos) arg.replace(at, 3, path_);
        std::ostringstream out;
        std::ostringstream err;
        int code = engine::RunPrefsCommand(args, out, err);
        return {code, out.str(), err.str()};
    }

    // Drops the exit code and the error text, so a failing list shows up only as a difference in
    // the listing.
    std::string List() const { return Run({"list", "--prefs", "@DB"}).out; }

    prefs_test::TempDir dir_;
    std::string path_ = dir_.File("prefs.db");
};

// Key, type and value separated by tabs, in key byte order: uppercase L, N and S come before
// lowercase s.
const std::string kInitialList =
    "Level\tint\t3\n"
    "Name\tstring\tAnn\n"
    "Speed\tfloat\t1.5\n"
    "semi;colon'key\tstring\tit's; fine\n";

TEST_F(PrefsCommand, AnswersEachCommandWithItsOutputExitCodeAndResultingStore) {
    struct Case {
        std::vector<std::string> args;
        // 0 for success, 1 when the key does not exist, 2 when the arguments themselves are wrong.
        int code;
        std::string out;
        std::string errPart;        // empty: nothing may be written to err
        std::string listAfterward;  // empty: the store must be unchanged
    };
    // Limits are tested just outside the range: 2147483648 is one more than the largest int32, and
    // 1e39 exceeds the largest float, about 3.4e38. After "--" a word such as "--dashed" is a key
    // and not an option, while -2.25 is accepted as a value without it.
    const Case cases[] = {
        {{"list", "--prefs", "@DB"}, 0, kInitialList, "", ""},
        {{"--prefs", "@DB", "get", "Level"}, 0, "3\n", "", ""},
        {{"get", "--prefs", "@DB", "Speed"}, 0, "1.5\n", "", ""},
        {{"get", "semi;colon'key", "--prefs=@DB"}, 0, "it's; fine\n", "", ""},
        {{"get", "Missing", "--prefs", "@DB"}, 1, "", "no key 'Missing'", ""},
        {{"delete", "Missing", "--prefs", "@DB"}, 1, "", "no key 'Missing'", ""},
        {{"set", "Level", "int", "7", "--prefs", "@DB"},
         0,
         "",
         "",
         "Level\tint\t7\nName\tstring\tAnn\nSpeed\tfloat\t1.5\nsemi;colon'key\tstring\tit's; fine\n"},
        {{"set", "Level", "float", "-2.25", "--prefs", "@DB"},
         0,
         "",
         "",
         "Level\tfloat\t-2.25\nName\tstring\tAnn\nSpeed\tfloat\t1.5\nsemi;colon'key\tstring\tit's; fine\n"},
        {{"--prefs", "@DB", "set", "x'); DROP TABLE prefs; --", "string", "", "--"},
         0,
         "",
         "",
         kInitialList + "x'); DROP TABLE prefs; --\tstring\t\n"},
        {{"--prefs", "@DB", "delete", "Name"},
         0,
         "",
         "",
         "Level\tint\t3\nSpeed\tfloat\t1.5\nsemi;colon'key\tstring\tit's; fine\n"},
        {{"--prefs", "@DB", "--", "set", "--dashed", "int", "-5"},
         0,
         "",
         "",
         "--dashed\tint\t-5\n" + kInitialList},
        {{"set", "Level", "int", "abc", "--prefs", "@DB"},
         2,
         "",
         "'abc' is not a valid int value for key 'Level'",
         ""},
        {{"set", "Level", "int", "2147483648", "--prefs", "@DB"}, 2, "", "not a valid int", ""},
        {{"set", "Level", "int", "1.5", "--prefs", "@DB"}, 2, "", "not a valid int", ""},
        {{"set", "Speed", "float", "1.5x", "--prefs", "@DB"}, 2, "", "not a valid float", ""},
        {{"set", "Speed", "float", "1e39", "--prefs", "@DB"}, 2, "", "not a valid float", ""},
        {{"set", "Level", "long", "5", "--prefs", "@DB"}, 2, "", "unknown type 'long'", ""},
        {{"set", "Level", "int", "--prefs", "@DB"}, 2, "", "'set' takes 3 argument(s)", ""},
        {{"get", "--prefs", "@DB"}, 2, "", "'get' takes 1 argument(s)", ""},
        {{"list", "extra", "--prefs", "@DB"}, 2, "", "'list' takes 0 argument(s)", ""},
        {{"frobnicate", "--prefs", "@DB"}, 2, "", "unknown command 'frobnicate'", ""},
        {{"--prefs", "@DB"}, 2, "", "no command", ""},
        {{"list", "--prefs"}, 2, "", "--prefs needs a file", ""},
        {{"list", "--prefs", "@DB", "--prefs", "@DB"}, 2, "", "--prefs given twice", ""},
        {{"list", "--verbose", "--prefs", "@DB"}, 2, "", "unknown option '--verbose'", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        SetUp();  // back to the initial store
        Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.out, c.out);
        if (c.errPart.empty()) {
            EXPECT_EQ(outcome.err, "");
        } else {
            EXPECT_THAT(outcome.err, HasSubstr(c.errPart));
            // The message must be a single line that ends in a newline.
            EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << "one line";
        }
        // Checked after refused commands as well, which shows that an error left the store
        // unchanged.
        EXPECT_EQ(List(), c.listAfterward.empty() ? kInitialList : c.listAfterward);
        // SetUp only overwrites its own four keys, so without this a key added by one case, such
        // as "--dashed", would still be listed in the next.
        std::filesystem::remove(path_);
    }
}

TEST_F(PrefsCommand, FloatsArePrintedSoTheyReadBackToTheSameBits) {
    using limits = std::numeric_limits<float>;
    // Includes values with no exact decimal form (0.1f, a third), both ends of the positive range,
    // and negative zero, whose sign only a comparison of bits can see.
    for (float value : {0.1f, 1.0f / 3.0f, limits::max(), limits::denorm_min(), -0.0f, 16777216.0f, 1e-7f}) {
        engine::SqlitePreferenceStore store;
        ASSERT_TRUE(store.Open(path_));
        store.SetFloat("f", value);
        // Closed so that the command reads the value from the file, and so that the same object
        // can be opened again below.
        store.Close();

        Outcome got = Run({"get", "f", "--prefs", "@DB"});
        ASSERT_EQ(got.code, 0);
        // Removes the newline that get prints after the value.
        std::string text = got.out.substr(0, got.out.size() - 1);
        float parsed = 0.0f;
        // The result needs no check of its own: on failure parsed stays 0.0f, whose bits match
        // none of the values tested.
        std::from_chars(text.data(), text.data() + text.size(), parsed);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(parsed), std::bit_cast<std::uint32_t>(value)) << text;

        // The way back: the printed text goes in through set under a second key, and must be
        // stored with the same bits.
        ASSERT_EQ(Run({"set", "g", "float", text, "--prefs", "@DB"}).code, 0);
        ASSERT_TRUE(store.Open(path_));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(store.GetFloat("g")), std::bit_cast<std::uint32_t>(value))
            << text;
    }
}

TEST_F(PrefsCommand, ListingKeepsEachKeyOnOneLineWhileGetPrintsTheValueUnchanged) {
    {
        engine::SqlitePreferenceStore store;
        ASSERT_TRUE(store.Open(path_));
        // Removes the four entries from SetUp, so the listing holds just the one below.
        store.DeleteAll();
        store.SetString("tab\there", "line one\nline two\\end\r");
    }
    // In the listing the tab inside the key becomes a backslash and a t, so real tabs only
    // separate columns. The backslash itself is doubled, which keeps it distinct from an escape.
    EXPECT_EQ(List(), "tab\\there\tstring\tline one\\nline two\\\\end\\r\n");
    EXPECT_EQ(Run({"get", "tab\there", "--prefs", "@DB"}).out, "line one\nline two\\end\r\n");
}

TEST_F(PrefsCommand, ReadingAMissingStoreDoesNotCreateIt) {
    const std::string missing = dir_.File("nowhere/prefs.db");
    // A missing file lists as an empty store, which is a success; a key looked up in it is simply
    // not found, hence 1 below.
    EXPECT_EQ(Run({"list", "--prefs", missing}).code, 0);
    EXPECT_EQ(Run({"get", "Level", "--prefs", missing}).code, 1);
    // Not even the parent directory may appear.
    EXPECT_FALSE(std::filesystem::exists(dir_.File("nowhere")));
}

TEST_F(PrefsCommand, WithoutPrefsTheDefaultPathIsUsed) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer from getenv. An empty optional records that
    // the variable was not set, so it can be unset again afterwards.
    std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("XDG_DATA_HOME", dir_.File("data").c_str(), 1);

    Outcome set = Run({"set", "Coin", "int", "12"});
    Outcome get = Run({"get", "Coin"});

    // Restored before any expectation is checked, so the other tests in this process see the
    // environment as it was.
    if (previous) {
        setenv("XDG_DATA_HOME", previous->c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(get.out, "12\n");
    // The missing directories under the data home must have been created by set.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_.File("data/mansion/prefs.db")));
}

TEST_F(PrefsCommand, HelpPrintsTheUsage) {
    Outcome help = Run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_THAT(help.out, HasSubstr("usage: prefs"));
}

}  // namespace
