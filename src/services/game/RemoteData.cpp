/*
 * Gives typed access to the remote configuration and sends the game's analytics events. A getter
 * finds its setting in kSettings at compile time, fetches the raw text, lets Checked swap an
 * unusable value for the default, and parses the result. The price multiplier has a second path:
 * KeepPriceMultiplier stores the checked text in the preferences, and PriceMultiplierAtStart reads
 * it while the remote configuration is not ready. Events pass through SendEvent to GKSDK. The
 * refused values are remembered between calls until ResetClassState clears them.
 */
#include "services/game/RemoteData.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "sdk/tracking/FirebaseRemoteConfig.h"
#include "services/sdk/GKSDK.h"

namespace game {

namespace {

// The result is a view into `s`, whose text must outlive it. For " a b " begin is 1 and end is 3,
// so the length is 3.
std::string_view Trim(std::string_view s) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    std::size_t begin = s.find_first_not_of(kSpace);
    if (begin == std::string_view::npos) return {};
    std::size_t end = s.find_last_not_of(kSpace);
    return s.substr(begin, end - begin + 1);
}

std::string Raw(std::string_view key) {
    return sdk::FirebaseRemoteConfig::GetValueForKey(key);
}

enum class Kind : std::uint8_t { Bool, Int, Number, Text };

// One remote setting: its key, its kind, its default as the configuration would write it, and
// for numbers the range a sensible configuration stays in (both ends included).
struct Setting {
    std::string_view key;
    Kind kind;
    // Returned without a check of its own, so it has to be valid for its kind and inside its
    // range.
    std::string_view fallback;
    double min = 0;
    double max = 0;
};

constexpr std::int32_t kDay = 24 * 60 * 60;  // [seconds]
constexpr std::int32_t kManyRequests = 1000;

// Every setting of the game, in declaration order. A period the play screen polls every frame
// needs at least a second, or its offer fires on every frame; a minimum time between two
// requests may be 0 (no minimum); a frequency of 0 means always due. Nothing above a day or a
// thousand requests is a setting anyone means.
constexpr std::array kSettings{
    Setting{"GOLD_BAR_ACTIVE", Kind::Bool, "false"},
    Setting{"REVIEW_MODE_ANDROID", Kind::Text, ""},
    Setting{"INTERSTITIALS_ACTIVE", Kind::Bool, "false"},
    Setting{"SHOW_FIRST_INT_AT_PLACEMENT", Kind::Int, "1", 1, kManyRequests},
    Setting{"RV_RESET_INT_QUE", Kind::Bool, "false"},
    Setting{"INTERSTITIAL_AD_TIME_INTERVAL", Kind::Int, "60", 0, kDay},
    Setting{"INTERSTITIAL_AD_FREQUENCY_INTERVAL", Kind::Int, "1", 0, kManyRequests},
    Setting{"INTERSTITIAL_AD_INTERVAL_DEPENDENCY", Kind::Text, "AND"},
    Setting{"BANNERS_ACTIVE", Kind::Bool, "false"},
    Setting{"EMBEDDED_SQUARE_ACTIVE", Kind::Bool, "false"},
    Setting{"FLYING_REWARDED_AD_TIME_INTERVAL", Kind::Int, "60", 1, kDay},
    Setting{"OUT_OF_CASH_TIME_INTERVAL", Kind::Int, "60", 0, kDay},
    Setting{"FREE_LEVEL_FREQUENCY", Kind::Int, "3", 0, kManyRequests},
    Setting{"FREE_LEVEL_TIME_INTERVAL", Kind::Int, "60", 0, kDay},
    Setting{"FREE_LEVEL_INTERVAL_DEPENDENCY", Kind::Text, "AND"},
    Setting{"SPIN_ENABLED", Kind::Bool, "true"},
    Setting{"FLYING_REWARDED_ACTIVE", Kind::Bool, "false"},
    Setting{"OUT_OF_CASH_ACTIVE", Kind::Bool, "false"},
    Setting{"VIP_COSTUMER_ACTIVE", Kind::Bool, "false"},
    // A tenth of the price to a hundred times: beyond that no level of the game stays in reach
    // of the cash, or a price rounds to nothing.
    Setting{"PRICE_MULTIPLIER", Kind::Number, "1", 0.1, 100},
};

// Runs at compile time only, so a mistyped key does not build and a getter pays for no search.
consteval const Setting& SettingOf(std::string_view key) {
    for (const Setting& s : kSettings)
        if (s.key == key) return s;
    throw "not a remote setting of the game";  // a compile error where it is reached
}

// The last value refused per key: the settings are read every frame, the warning is said once.
std::map<std::string_view, std::string>& RefusedValues() {
    // The keys are views into kSettings, which lasts as long as the program, so they do not
    // dangle.
    static std::map<std::string_view, std::string> refused;
    return refused;
}

void Refuse(const Setting& s, const std::string& value, const std::string& why) {
    // A new key starts with an empty text, which no refused value equals because Checked handles
    // empty ones earlier; the first refusal is therefore logged.
    std::string& last = RefusedValues()[s.key];
    if (last == value) return;
    // A good value in between does not clear this: "x", then "5", then "x" again warns once, while
    // "x", "y", "x" warns three times.
    last = value;
    engine::Log::Warning("RemoteData: " + std::string(s.key) + " = \"" + value + "\" " + why +
                         "; the default " + std::string(s.fallback) + " is used");
}

// "86400", "0.1": a range's end as a designer writes it.
std::string Bound(double v) {
    char buffer[32];
    // %g keeps six significant digits, so 86400 prints in full but 1000000 would come out as
    // 1e+06.
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// The one check of a value: its text when it is usable, else the default's.
std::string Checked(const Setting& s, std::string value) {
    // Empty counts as not set: the default is used without a warning.
    if (value.empty()) return std::string(s.fallback);
    switch (s.kind) {
        case Kind::Bool:
            if (RemoteData::ParseBool(value)) return value;
            Refuse(s, value, "is not true or false");
            return std::string(s.fallback);
        case Kind::Int:
        case Kind::Number: {
            const bool whole = s.kind == Kind::Int;
            std::optional<double> n;
            if (!whole) {
                n = RemoteData::ParseNumber(value);
            } else if (auto i = RemoteData::ParseInt(value)) {
                // An int32 is exact as a double, so one range test serves both number kinds.
                n = *i;
            }
            // For FLYING_REWARDED_AD_TIME_INTERVAL, with its range of 1 to 86400, "1" is returned
            // as it is, while "0" is refused and "60" is used.
            if (n && *n >= s.min && *n <= s.max) return value;
            if (n)
                Refuse(s, value, "is outside " + Bound(s.min) + " to " + Bound(s.max));
            else
                Refuse(s, value, whole ? "is not a whole number" : "is not a number");
            return std::string(s.fallback);
        }
        case Kind::Text:
            return value;
    }
    return std::string(s.fallback);
}

std::string Checked(const Setting& s) {
    return Checked(s, Raw(s.key));
}

bool Bool(const Setting& s) {
    // Checked returns text that parses as long as the table's default does, so value_or is a last
    // resort here and in the getters below.
    return RemoteData::ParseBool(Checked(s)).value_or(false);
}

std::int32_t Int(const Setting& s) {
    return RemoteData::ParseInt(Checked(s)).value_or(0);
}

// Takes the text as an argument because the multiplier can come from the preferences as well as
// from the remote configuration.
double Number(const Setting& s, std::string value) {
    return RemoteData::ParseNumber(Checked(s, std::move(value))).value_or(1);
}

std::string Text(const Setting& s) {
    return Checked(s);
}

std::string TwoDigits(std::int32_t level) {
    char buffer[16];
    // Pads to two digits without cutting longer numbers: 7 gives "07", 123 gives "123". An int32
    // needs at most 12 bytes with sign and terminator.
    std::snprintf(buffer, sizeof buffer, "%02d", level);
    return buffer;
}

}  // namespace

// Accepts true and false in any letter case with blanks around them; "1" or "yes" gives nullopt.
std::optional<bool> RemoteData::ParseBool(std::string_view text) {
    std::string_view t = Trim(text);
    auto equalsIgnoringCase = [t](std::string_view word) {
        if (t.size() != word.size()) return false;
        // Only the text is lowered, so the words passed in must be lower case. The cast is needed
        // because tolower is undefined for negative characters other than EOF.
        for (std::size_t i = 0; i < t.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(t[i])) != word[i]) return false;
        return true;
    };
    if (equalsIgnoringCase("true")) return true;
    if (equalsIgnoringCase("false")) return false;
    return std::nullopt;
}

std::optional<std::int32_t> RemoteData::ParseInt(std::string_view text) {
    std::string_view t = Trim(text);
    if (!t.empty() && t.front() == '+') {
        // from_chars takes a minus but no plus, so the plus is removed by hand; without the next
        // check "+-5" would then pass as -5.
        t.remove_prefix(1);
        if (!t.empty() && t.front() == '-') return std::nullopt;  // one sign at most
    }
    if (t.empty()) return std::nullopt;
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    // from_chars stops without an error at the first character it cannot use, so the end is
    // compared too: "12abc" and "4.5" are rejected here, and 2147483648 by its range error.
    if (error != std::errc{} || end != t.data() + t.size()) return std::nullopt;
    return value;
}

std::optional<double> RemoteData::ParseNumber(std::string_view text) {
    std::string_view t = Trim(text);
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        if (!t.empty() && t.front() == '-') return std::nullopt;
    }
    if (t.empty()) return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    // from_chars reads "inf" and "nan" as numbers, hence isfinite. It ignores the locale: "0.5"
    // parses, "0,5" stops at the comma and is rejected.
    if (error != std::errc{} || end != t.data() + t.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

double RemoteData::PRICE_MULTIPLIER() {
    constexpr const Setting& s = SettingOf("PRICE_MULTIPLIER");
    return Number(s, Raw(s.key));
}

double RemoteData::PriceMultiplierAtStart() {
    if (sdk::FirebaseRemoteConfig::FirebaseConfigReady()) return PRICE_MULTIPLIER();
    // With nothing kept, the empty text leads to the default. A kept value passes the same range
    // check again, so it cannot bring in a multiplier outside the table's limits.
    return Number(SettingOf("PRICE_MULTIPLIER"), engine::PlayerPrefs::GetString(kKeptPriceMultiplier, ""));
}

void RemoteData::KeepPriceMultiplier() {
    KeepPriceMultiplier(Raw(SettingOf("PRICE_MULTIPLIER").key));
}

// An empty or refused `raw` becomes the default and replaces what was kept: with "1.5" stored, an
// empty text stores "1".
void RemoteData::KeepPriceMultiplier(const std::string& raw) {
    constexpr const Setting& s = SettingOf("PRICE_MULTIPLIER");
    const std::string value = Checked(s, raw);
    const std::string kept = engine::PlayerPrefs::GetString(kKeptPriceMultiplier, std::string(s.fallback));
    // A missing entry reads as the default, so the default is not written for it. Texts are
    // compared, not numbers: "1.0" replaces "1".
    if (value != kept) engine::PlayerPrefs::SetString(kKeptPriceMultiplier, value);
}

bool RemoteData::GOLD_BAR_ACTIVE() {
    return Bool(SettingOf("GOLD_BAR_ACTIVE"));
}

bool RemoteData::REVIEW_MODE() {
    std::string value = Text(SettingOf("REVIEW_MODE_ANDROID"));
    // On only when the setting names exactly this app version, compared as text after trimming; an
    // unset value means off.
    return !value.empty() && Trim(value) == APP_VERSION_ANDROID;
}

bool RemoteData::INTERSTITIALS_ACTIVE() {
    // Review mode wins over the switch, even one set to "true"; banners and the embedded square
    // follow the same rule.
    return !REVIEW_MODE() && Bool(SettingOf("INTERSTITIALS_ACTIVE"));
}
std::int32_t RemoteData::SHOW_FIRST_INT_AT_PLACEMENT() {
    return Int(SettingOf("SHOW_FIRST_INT_AT_PLACEMENT"));
}
bool RemoteData::RV_RESET_INT_QUE() {
    return Bool(SettingOf("RV_RESET_INT_QUE"));
}
std::int32_t RemoteData::INTERSTITIAL_AD_TIME_INTERVAL() {
    return Int(SettingOf("INTERSTITIAL_AD_TIME_INTERVAL"));
}
std::int32_t RemoteData::INTERSTITIAL_AD_FREQUENCY_INTERVAL() {
    return Int(SettingOf("INTERSTITIAL_AD_FREQUENCY_INTERVAL"));
}
// Text is not held against a list of known words: whatever is set comes back as it is, blanks
// included, so the caller must handle values other than AND.
std::string RemoteData::INTERSTITIAL_AD_INTERVAL_DEPENDENCY() {
    return Text(SettingOf("INTERSTITIAL_AD_INTERVAL_DEPENDENCY"));
}
bool RemoteData::BANNERS_ACTIVE() {
    return !REVIEW_MODE() && Bool(SettingOf("BANNERS_ACTIVE"));
}
bool RemoteData::EMBEDDED_SQUARE_ACTIVE() {
    return !REVIEW_MODE() && Bool(SettingOf("EMBEDDED_SQUARE_ACTIVE"));
}
std::int32_t RemoteData::FLYING_REWARDED_AD_TIME_INTERVAL() {
    return Int(SettingOf("FLYING_REWARDED_AD_TIME_INTERVAL"));
}
std::int32_t RemoteData::OUT_OF_CASH_TIME_INTERVAL() {
    return Int(SettingOf("OUT_OF_CASH_TIME_INTERVAL"));
}
std::int32_t RemoteData::FREE_LEVEL_FREQUENCY() {
    return Int(SettingOf("FREE_LEVEL_FREQUENCY"));
}
std::int32_t RemoteData::FREE_LEVEL_TIME_INTERVAL() {
    return Int(SettingOf("FREE_LEVEL_TIME_INTERVAL"));
}
std::string RemoteData::FREE_LEVEL_INTERVAL_DEPENDENCY() {
    return Text(SettingOf("FREE_LEVEL_INTERVAL_DEPENDENCY"));
}
bool RemoteData::SPIN_ENABLED() {
    return Bool(SettingOf("SPIN_ENABLED"));
}
// Unlike the interstitial switch, this one does not look at REVIEW_MODE.
bool RemoteData::FLYING_REWARDED_ACTIVE() {
    return Bool(SettingOf("FLYING_REWARDED_ACTIVE"));
}
bool RemoteData::OUT_OF_CASH_ACTIVE() {
    return Bool(SettingOf("OUT_OF_CASH_ACTIVE"));
}
bool RemoteData::VIP_COSTUMER_ACTIVE() {
    return Bool(SettingOf("VIP_COSTUMER_ACTIVE"));
}

void RemoteData::ResetClassState() {
    // After this, a value refused earlier is warned about once more.
    RefusedValues().clear();
}

void RemoteData::SendEvent(const std::string& eventName) {
    sdk::GKSDK::SendEvent(eventName);
}

// eventData is a flat list of alternating names and values, so leaving out one entry shifts the
// pairs after it.
void RemoteData::SendEvent(const std::string& eventName, const std::vector<std::string>& eventData) {
    sdk::AnalyticsParameters parameters;
    if (eventData.size() % 2 != 0)
        engine::Log::Warning("RemoteData.SendEvent: event '" + eventName + "' has a parameter '" +
                             eventData.back() + "' without a value; it is left out");
    // The bound i + 1 drops an odd last name: with three entries only the pair at 0 and 1 is sent.
    for (std::size_t i = 0; i + 1 < eventData.size(); i += 2)
        parameters.emplace_back(eventData[i], sdk::AnalyticsValue(eventData[i + 1]));
    sdk::GKSDK::SendEvent(eventName, parameters);
}

void RemoteData::LevelStartFunnel(std::int32_t level, std::int32_t attempt) {
    SendEvent("level_start", {"level_id", std::to_string(level), "attempt", std::to_string(attempt)});
    // The level is also part of the event name below 100: level 7 sends level_start and then
    // level_07_start, level 100 sends level_start alone.
    if (level < 100) SendEvent("level_" + TwoDigits(level) + "_start");
}

void RemoteData::LevelCompletedFunnel(std::int32_t level, std::int32_t attempt) {
    SendEvent("level_completed", {"attempt", std::to_string(attempt), "level_id", std::to_string(level),
                                  "ads_watched_to_continue", "0"});
    if (level < 100) SendEvent("level_" + TwoDigits(level) + "_completed");
}

// Has no second event with the level in its name, unlike start and completion.
void RemoteData::LevelFailedFunnel(std::int32_t level) {
    SendEvent("level_failed", {"level_id", std::to_string(level)});
}

void RemoteData::EarnSoftCurrency(std::int32_t amount) {
    SendEvent("earn_soft_currency", {"amount", std::to_string(amount)});
}

void RemoteData::SpendSoftCurrency(std::int32_t amount) {
    SendEvent("spend_soft_currency", {"amount", std::to_string(amount)});
}

void RemoteData::TileUnlock(const std::string& tileName, std::int32_t totalUnlocked, std::int32_t money,
                            std::int32_t timeSpent, std::int32_t income) {
    // Numbers go out as decimal text, because the list holds strings.
    SendEvent("tile_unlock", {"tile_name", tileName, "tiles_unlocked", std::to_string(totalUnlocked),
                              "money_spent", std::to_string(money), "time_spent", std::to_string(timeSpent),
                              "income", std::to_string(income)});
}

}  // namespace game
