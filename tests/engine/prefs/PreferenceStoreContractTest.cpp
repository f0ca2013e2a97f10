// The behaviour every preference store shares, run against the memory store and against the
// SQLite store read back in the same frame, after a commit, and after closing and reopening.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "PrefsTestSupport.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/SqlitePreferenceStore.h"

namespace {

using engine::PreferenceEntry;
using engine::PreferenceValue;

// The SQLite kinds differ only in how far ReadBack() goes: nothing, a commit, or a commit followed
// by closing and opening again.
enum class StoreKind { Memory, SqliteSameFrame, SqliteCommitted, SqliteReopened };

std::string KindName(const testing::TestParamInfo<StoreKind>& info) {
    switch (info.param) {
        case StoreKind::Memory:
            return "Memory";
        case StoreKind::SqliteSameFrame:
            return "SqliteSameFrame";
        case StoreKind::SqliteCommitted:
            return "SqliteCommitted";
        case StoreKind::SqliteReopened:
            return "SqliteReopened";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind is left without a name.
    return "Unknown";
}

// Tests write through Store(), call ReadBack() and then check, so one body serves all four kinds.
// Without a ReadBack() between write and check, the three SQLite kinds would test the same thing.
class PreferenceStoreContract : public testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        if (GetParam() == StoreKind::Memory) {
            store_ = std::make_unique<engine::MemoryPreferenceStore>();
            return;
        }
        // Opened through the concrete type, because ReadBack() needs Open, EndFrame and Close on
        // it later.
        auto sqlite = std::make_unique<engine::SqlitePreferenceStore>();
        ASSERT_TRUE(sqlite->Open(path_));
        // Taken before the move. Moving the unique_ptr leaves the object where it is, so this
        // pointer stays valid as long as store_ owns the store. It stays null for the memory kind.
        sqlite_ = sqlite.get();
        store_ = std::move(sqlite);
    }

    engine::IPreferenceStore& Store() { return *store_; }

    // The point where what was written so far is read back: the same frame, the next frame,
    // or a new connection to the file.
    void ReadBack() {
        // The memory kind never gets past these two conditions, so its null sqlite_ is not
        // dereferenced.
        if (GetParam() == StoreKind::SqliteCommitted || GetParam() == StoreKind::SqliteReopened) {
            ASSERT_TRUE(sqlite_->EndFrame());
        }
        if (GetParam() == StoreKind::SqliteReopened) {
            // The same object is opened again, so the reference from Store() stays valid. EndFrame
            // has already succeeded by now, so the commit does not depend on what Close does.
            sqlite_->Close();
            ASSERT_TRUE(sqlite_->Open(path_));
        }
    }

    std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (const PreferenceEntry& entry : Store().Entries()) keys.push_back(entry.key);
        return keys;
    }

private:
    // Declaration order matters: path_ is built from dir_, and members are destroyed in reverse,
    // so the store is gone before the directory object is.
    prefs_test::TempDir dir_;
    std::string path_ = dir_.File("prefs.db");
    std::unique_ptr<engine::IPreferenceStore> store_;
    engine::SqlitePreferenceStore* sqlite_ = nullptr;
};

TEST_P(PreferenceStoreContract, GettersAnswerTheStoredValueOnlyForTheirOwnType) {
    struct Case {
        const char* name;
        // nullopt means the key is never written, so all three getters must give the default.
        std::optional<PreferenceValue> stored;
        std::int32_t asInt;
        float asFloat;
        std::string asString;
    };
    // Defaults asked for below: -7, -7.5f and "default".
    const Case cases[] = {
        {"absent", std::nullopt, -7, -7.5f, "default"},
        {"int", PreferenceValue{42}, 42, -7.5f, "default"},
        {"zero int is a value, not the default", PreferenceValue{0}, 0, -7.5f, "default"},
        {"float", PreferenceValue{2.5f}, -7, 2.5f, "default"},
        {"whole float is not an int", PreferenceValue{3.0f}, -7, 3.0f, "default"},
        {"string", PreferenceValue{std::string("hello")}, -7, -7.5f, "hello"},
        {"numeric string is not an int", PreferenceValue{std::string("42")}, -7, -7.5f, "42"},
        {"empty string is a value", PreferenceValue{std::string()}, -7, -7.5f, ""},
    };
    // Each case has a key of its own, numbered by its index: "key1" holds 42, while "key0" is left
    // unset for the absent case.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        if (cases[i].stored) Store().Set("key" + std::to_string(i), *cases[i].stored);
    ReadBack();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string key = "key" + std::to_string(i);
        EXPECT_EQ(Store().HasKey(key), c.stored.has_value());
        // The defaults differ from every stored value in the table, so a default cannot pass for a
        // stored value. A stored 0 must answer 0 here, not -7.
        EXPECT_EQ(Store().GetInt(key, -7), c.asInt);
        EXPECT_EQ(Store().GetFloat(key, -7.5f), c.asFloat);
        EXPECT_EQ(Store().GetString(key, "default"), c.asString);
    }
}

TEST_P(PreferenceStoreContract, SettingAnotherTypeReplacesTheValueAndItsType) {
    Store().SetInt("Level", 3);
    ReadBack();
    Store().SetString("Level", "three");
    ReadBack();
    EXPECT_EQ(Store().GetInt("Level", -1), -1);
    EXPECT_EQ(Store().GetString("Level"), "three");
    Store().SetFloat("Level", 0.75f);
    ReadBack();
    EXPECT_EQ(Store().GetString("Level", "none"), "none");
    // One entry, not one per type: the string and the int before it must both be gone.
    EXPECT_EQ(Store().Entries(), (std::vector<PreferenceEntry>{{"Level", PreferenceValue{0.75f}}}));
}

// Cash written as text by hand reads as the default, as the contract says, but not silently:
// one warning per key and type asked for names both types, and the value stays stored.
TEST_P(PreferenceStoreContract, AReadOfAnotherTypeWarnsOnceAndLeavesTheValueStored) {
    Store().SetString("Money", "5000");
    Store().SetInt("Level", 4);
    ReadBack();
    // Capturing starts after the writes and the commit, so only warnings caused by the reads below
    // are counted.
    prefs_test::LogCapture log;
    // Each pass makes two mismatched reads, six in all, and yet two warnings are expected. GetInt
    // on "Level" matches its type and adds none.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(Store().GetInt("Money", 0), 0);
        EXPECT_EQ(Store().GetInt("Level", 0), 4);
        EXPECT_EQ(Store().GetString("Level", "none"), "none");
    }
    // The order is that of the first mismatched reads: "Money" as int, then "Level" as string.
    const std::vector<std::string> warnings = log.Lines(engine::LogType::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("\"Money\" is stored as string but read as int"), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[1].find("\"Level\" is stored as int but read as string"), std::string::npos)
        << warnings[1];
    EXPECT_EQ(warnings[0].find("5000"), std::string::npos) << "stored values are not copied into the log";

    ReadBack();
    EXPECT_EQ(Store().Entries(),
              (std::vector<PreferenceEntry>{{"Level", PreferenceValue{4}},
                                            {"Money", PreferenceValue{std::string("5000")}}}));
    Store().SetInt("Money", 7);
    EXPECT_EQ(Store().GetInt("Money", 0), 7);
    // "Money" is now an int, so reading it as one adds no warning and the total stays at two.
    EXPECT_EQ(log.Lines(engine::LogType::Warning).size(), 2u);
}

// NaN never equals itself and -0 equals 0, so floats are compared by their bits.
bool SameValue(const PreferenceValue& a, const PreferenceValue& b) {
    const auto* fa = std::get_if<float>(&a);
    const auto* fb = std::get_if<float>(&b);
    // A null pointer means that side holds another type. The variant's own comparison then
    // applies, and it is false when the two types differ.
    if (fa == nullptr || fb == nullptr) return a == b;
    // Two NaNs count as the same value whatever their payload bits are.
    if (std::isnan(*fa) || std::isnan(*fb)) return std::isnan(*fa) && std::isnan(*fb);
    // 0.0f has the bits 0x00000000 and -0.0f has 0x80000000, so a lost sign is caught here
    // although == would accept it.
    return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(*fb);
}

TEST_P(PreferenceStoreContract, ValuesAndKeysRoundTripExactly) {
    using namespace std::string_literals;
    using limits = std::numeric_limits<float>;
    // The s suffix keeps the bytes after an embedded nul: "before\0after"s has 12 characters,
    // where a plain literal would be cut to 6. Keys and values made of quotes and SQL must come
    // back as ordinary text.
    const PreferenceEntry entries[] = {
        {"IntMin", PreferenceValue{std::numeric_limits<std::int32_t>::min()}},
        {"IntMax", PreferenceValue{std::numeric_limits<std::int32_t>::max()}},
        {"NegativeZero", PreferenceValue{-0.0f}},
        {"NaN", PreferenceValue{limits::quiet_NaN()}},
        {"Infinity", PreferenceValue{limits::infinity()}},
        {"MinusInfinity", PreferenceValue{-limits::infinity()}},
        {"Tiny", PreferenceValue{limits::denorm_min()}},
        {"Largest", PreferenceValue{limits::max()}},
        {"Tenth", PreferenceValue{0.1f}},
        {"Nul inside", PreferenceValue{"before\0after"s}},
        {"Unicode", PreferenceValue{"Caf\xC3\xA9 \xE2\x98\x95"s}},
        {"Long", PreferenceValue{std::string(20000, 'x')}},
        {"Robert'); DROP TABLE prefs; --", PreferenceValue{"'; DELETE FROM prefs; --"s}},
        {"\"double\" and 'single' quotes; semicolons;", PreferenceValue{7}},
        {"key\0with nul"s, PreferenceValue{8}},
        {"", PreferenceValue{"the empty key"s}},
    };
    for (const PreferenceEntry& entry : entries) Store().Set(entry.key, entry.value);
    ReadBack();
    for (const PreferenceEntry& entry : entries) {
        SCOPED_TRACE(entry.key);
        // Find returns the value along with its type, so a float that came back as an int would
        // fail in SameValue too.
        std::optional<PreferenceValue> read = Store().Find(entry.key);
        ASSERT_TRUE(read.has_value());
        EXPECT_TRUE(SameValue(*read, entry.value)) << engine::FormatPreferenceValue(*read);
    }
    // Looking up known keys cannot reveal an extra one; the count can.
    EXPECT_EQ(Store().Entries().size(), std::size(entries));
}

TEST_P(PreferenceStoreContract, DeleteKeyRemovesOnlyThatKey) {
    Store().SetInt("a", 1);
    Store().SetInt("b", 2);
    Store().SetInt("c", 3);
    ReadBack();
    // For the committed kinds "b" is already in the database, so this delete is still pending when
    // HasKey is asked below and has to hide the committed value.
    Store().DeleteKey("b");
    // Deleting a key that does not exist must change nothing and leave the rest of the frame
    // intact.
    Store().DeleteKey("never-set");
    Store().SetInt("c", 30);
    EXPECT_FALSE(Store().HasKey("b"));
    ReadBack();
    EXPECT_EQ(Store().Entries(),
              (std::vector<PreferenceEntry>{{"a", PreferenceValue{1}}, {"c", PreferenceValue{30}}}));
    // Delete and set of one key in the same frame: the later call wins.
    Store().DeleteKey("a");
    Store().SetString("a", "back");
    ReadBack();
    EXPECT_EQ(Store().GetString("a"), "back");
}

TEST_P(PreferenceStoreContract, DeleteAllEmptiesTheStoreWhichStaysUsable) {
    Store().SetInt("a", 1);
    Store().SetFloat("b", 2.0f);
    ReadBack();
    // The wipe has to cover both what was committed earlier and this write from the same frame,
    // while "c", set after it, survives.
    Store().SetString("written before the wipe", "x");
    Store().DeleteAll();
    EXPECT_FALSE(Store().HasKey("a"));
    EXPECT_TRUE(Store().Entries().empty());
    Store().SetInt("c", 3);
    ReadBack();
    EXPECT_EQ(Store().Entries(), (std::vector<PreferenceEntry>{{"c", PreferenceValue{3}}}));
}

TEST_P(PreferenceStoreContract, EntriesAreSortedByKeyBytes) {
    // The expected order is that of unsigned bytes: B is 0x42, _ is 0x5F, a is 0x61 and the
    // accented letter starts with 0xC3. Compared as signed chars, 0xC3 would be negative and come
    // first.
    for (const char* key : {"b", "\xC3\xA9", "aa", "B", "a", "_"}) Store().SetInt(key, 1);
    ReadBack();
    Store().SetInt("ab", 2);  // uncommitted, merged into committed rows where there are some
    EXPECT_EQ(Keys(), (std::vector<std::string>{"B", "_", "a", "aa", "ab", "b", "\xC3\xA9"}));
}

INSTANTIATE_TEST_SUITE_P(AllStores, PreferenceStoreContract,
                         testing::Values(StoreKind::Memory, StoreKind::SqliteSameFrame,
                                         StoreKind::SqliteCommitted, StoreKind::SqliteReopened),
                         KindName);

}  // namespace
