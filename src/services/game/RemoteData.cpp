#include "services/game/RemoteData.h"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "engine/core/Log.h"
#include "sdk/tracking/FirebaseRemoteConfig.h"
#include "services/sdk/GKSDK.h"

namespace game {

namespace {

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

bool Bool(std::string_view key, bool fallback) {
    return RemoteData::ParseBool(Raw(key)).value_or(fallback);
}

std::int32_t Int(std::string_view key, std::int32_t fallback) {
    return RemoteData::ParseInt(Raw(key)).value_or(fallback);
}

std::string Text(std::string_view key, std::string_view fallback) {
    std::string value = Raw(key);
    return value.empty() ? std::string(fallback) : value;
}

std::string TwoDigits(std::int32_t level) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", level);
    return buffer;
}

}  // namespace

std::optional<bool> RemoteData::ParseBool(std::string_view text) {
    std::string_view t = Trim(text);
    auto equalsIgnoringCase = [t](std::string_view word) {
        if (t.size() != word.size()) return false;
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
        t.remove_prefix(1);
        if (!t.empty() && t.front() == '-') return std::nullopt;  // one sign at most
    }
    if (t.empty()) return std::nullopt;
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (error != std::errc{} || end != t.data() + t.size()) return std::nullopt;
    return value;
}

bool RemoteData::GOLD_BAR_ACTIVE() {
    return Bool("GOLD_BAR_ACTIVE", false);
}

bool RemoteData::REVIEW_MODE() {
    std::string value = Raw("REVIEW_MODE_ANDROID");
    return !value.empty() && Trim(value) == APP_VERSION_ANDROID;
}

bool RemoteData::INTERSTITIALS_ACTIVE() {
    return !REVIEW_MODE() && Bool("INTERSTITIALS_ACTIVE", false);
}
std::int32_t RemoteData::SHOW_FIRST_INT_AT_PLACEMENT() {
    return Int("SHOW_FIRST_INT_AT_PLACEMENT", 1);
}
bool RemoteData::RV_RESET_INT_QUE() {
    return Bool("RV_RESET_INT_QUE", false);
}
std::int32_t RemoteData::INTERSTITIAL_AD_TIME_INTERVAL() {
    return Int("INTERSTITIAL_AD_TIME_INTERVAL", 60);
}
std::int32_t RemoteData::INTERSTITIAL_AD_FREQUENCY_INTERVAL() {
    return Int("INTERSTITIAL_AD_FREQUENCY_INTERVAL", 1);
}
std::string RemoteData::INTERSTITIAL_AD_INTERVAL_DEPENDENCY() {
    return Text("INTERSTITIAL_AD_INTERVAL_DEPENDENCY", "AND");
}
bool RemoteData::BANNERS_ACTIVE() {
    return !REVIEW_MODE() && Bool("BANNERS_ACTIVE", false);
}
bool RemoteData::EMBEDDED_SQUARE_ACTIVE() {
    return !REVIEW_MODE() && Bool("EMBEDDED_SQUARE_ACTIVE", false);
}
std::int32_t RemoteData::FLYING_REWARDED_AD_TIME_INTERVAL() {
    return Int("FLYING_REWARDED_AD_TIME_INTERVAL", 60);
}
std::int32_t RemoteData::OUT_OF_CASH_TIME_INTERVAL() {
    return Int("OUT_OF_CASH_TIME_INTERVAL", 60);
}
std::int32_t RemoteData::FREE_LEVEL_FREQUENCY() {
    return Int("FREE_LEVEL_FREQUENCY", 3);
}
std::int32_t RemoteData::FREE_LEVEL_TIME_INTERVAL() {
    return Int("FREE_LEVEL_TIME_INTERVAL", 60);
}
std::string RemoteData::FREE_LEVEL_INTERVAL_DEPENDENCY() {
    return Text("FREE_LEVEL_INTERVAL_DEPENDENCY", "AND");
}
bool RemoteData::SPIN_ENABLED() {
    return Bool("SPIN_ENABLED", true);
}
bool RemoteData::FLYING_REWARDED_ACTIVE() {
    return Bool("FLYING_REWARDED_ACTIVE", false);
}
bool RemoteData::OUT_OF_CASH_ACTIVE() {
    return Bool("OUT_OF_CASH_ACTIVE", false);
}
bool RemoteData::VIP_COSTUMER_ACTIVE() {
    return Bool("VIP_COSTUMER_ACTIVE", false);
}

void RemoteData::SendEvent(const std::string& eventName) {
    sdk::GKSDK::SendEvent(eventName);
}

void RemoteData::SendEvent(const std::string& eventName, const std::vector<std::string>& eventData) {
    sdk::AnalyticsParameters parameters;
    if (eventData.size() % 2 != 0)
        engine::Log::Warning("RemoteData.SendEvent: event '" + eventName + "' has a parameter '" +
                             eventData.back() + "' without a value; it is left out");
    for (std::size_t i = 0; i + 1 < eventData.size(); i += 2)
        parameters.emplace_back(eventData[i], sdk::AnalyticsValue(eventData[i + 1]));
    sdk::GKSDK::SendEvent(eventName, parameters);
}

void RemoteData::LevelStartFunnel(std::int32_t level, std::int32_t attempt) {
    SendEvent("level_start", {"level_id", std::to_string(level), "attempt", std::to_string(attempt)});
    if (level < 100) SendEvent("level_" + TwoDigits(level) + "_start");
}

void RemoteData::LevelCompletedFunnel(std::int32_t level, std::int32_t attempt) {
    SendEvent("level_completed", {"attempt", std::to_string(attempt), "level_id", std::to_string(level),
                                  "ads_watched_to_continue", "0"});
    if (level < 100) SendEvent("level_" + TwoDigits(level) + "_completed");
}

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
    SendEvent("tile_unlock", {"tile_name", tileName, "tiles_unlocked", std::to_string(totalUnlocked),
                              "money_spent", std::to_string(money), "time_spent", std::to_string(timeSpent),
                              "income", std::to_string(income)});
}

}  // namespace game
