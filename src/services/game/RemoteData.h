#pragma once
// The game's remote settings, typed and with their defaults, and the game's analytics events.
//
// Every read asks the remote configuration again (nothing is cached), so a value fetched later
// takes effect at the next read. A value that is missing or empty gives the default, and so
// does one that does not parse as the setting's type or lies outside the setting's sensible
// range (a polled period of 0 would fire its offer every frame); such a value is named in one
// warning, again only when the configuration brings another refused value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class RemoteData {
public:
    RemoteData() = delete;

    static constexpr const char* APP_VERSION_ANDROID = "1.1";
    static constexpr const char* APP_VERSION_IOS = "1.1";

    static bool GOLD_BAR_ACTIVE();
    // Review mode: the remote "REVIEW_MODE_ANDROID", trimmed, equals this build's version.
    static bool REVIEW_MODE();
    static bool INTERSTITIALS_ACTIVE();  // false in review mode
    static std::int32_t SHOW_FIRST_INT_AT_PLACEMENT();
    static bool RV_RESET_INT_QUE();
    static std::int32_t INTERSTITIAL_AD_TIME_INTERVAL();  // [seconds]
    static std::int32_t INTERSTITIAL_AD_FREQUENCY_INTERVAL();
    static std::string INTERSTITIAL_AD_INTERVAL_DEPENDENCY();  // "AND" or "OR"
    static bool BANNERS_ACTIVE();                              // false in review mode
    static bool EMBEDDED_SQUARE_ACTIVE();                      // false in review mode
    static std::int32_t FLYING_REWARDED_AD_TIME_INTERVAL();    // [seconds]
    static std::int32_t OUT_OF_CASH_TIME_INTERVAL();           // [seconds]
    static std::int32_t FREE_LEVEL_FREQUENCY();
    static std::int32_t FREE_LEVEL_TIME_INTERVAL();       // [seconds]
    static std::string FREE_LEVEL_INTERVAL_DEPENDENCY();  // "AND" or "OR"
    static bool SPIN_ENABLED();
    static bool FLYING_REWARDED_ACTIVE();
    static bool OUT_OF_CASH_ACTIVE();
    static bool VIP_COSTUMER_ACTIVE();
    // What every upgradable level and purchase zone costs, times its price in the scene.
    static double PRICE_MULTIPLIER();

    // The price multiplier a game start puts in force for the whole sitting: the remote value
    // once the configuration has answered, else the one kept from its last answer (the store's
    // "PriceMultiplier", through the same check), else the default. A fresh start has nothing
    // fetched yet (the fetch waits for the consent and answers a moment into the first scene),
    // so a newly fetched multiplier comes into force at the next start.
    static double PriceMultiplierAtStart();
    // Keeps the fetched multiplier in the store for the next start; called when a fetch
    // succeeds. Writes only when it differs from what is kept.
    static void KeepPriceMultiplier();
    // The same for an answer the device holds from an earlier launch (`raw` as the
    // configuration gives it; a refused one is reported and keeps the default).
    static void KeepPriceMultiplier(const std::string& raw);
    static constexpr const char* kKeptPriceMultiplier = "PriceMultiplier";

    // Forgets which refused values were already reported (a fresh start).
    static void ResetClassState();

    // Analytics. `eventData` alternates parameter names and values: name, value, name, value...
    static void SendEvent(const std::string& eventName);
    static void SendEvent(const std::string& eventName, const std::vector<std::string>& eventData);

    static void LevelStartFunnel(std::int32_t level, std::int32_t attempt);
    static void LevelCompletedFunnel(std::int32_t level, std::int32_t attempt);
    static void LevelFailedFunnel(std::int32_t level);
    static void EarnSoftCurrency(std::int32_t amount);
    static void SpendSoftCurrency(std::int32_t amount);
    // One floor tile unlocked: its name, the count unlocked so far, what it cost, how long it
    // took [seconds] and the income per minute meanwhile.
    static void TileUnlock(const std::string& tileName, std::int32_t totalUnlocked, std::int32_t money,
                           std::int32_t timeSpent, std::int32_t income);

    // The reading rule, exposed for the tests: nullopt for a missing, empty or unparseable value.
    static std::optional<bool> ParseBool(std::string_view text);
    static std::optional<std::int32_t> ParseInt(std::string_view text);
    static std::optional<double> ParseNumber(std::string_view text);  // finite, in the C locale
};

}  // namespace game
