/*
 * Scales scene prices by the multiplier in force and records the multiplier each stored total was
 * paid at. PaidAt and KeepPaidAt share one key per identifier, with a missing key meaning 1, and
 * StepsOfShare carries a part payment over to a changed price.
 */
#include "game/Prices.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "services/game/RemoteData.h"

namespace game {

void Prices::SetMultiplier(double multiplier) {
    multiplier_ = std::isfinite(multiplier) && multiplier > 0 ? multiplier : 1;
}

std::int32_t Prices::Of(std::int32_t scenePrice, double multiplier) {
    if (multiplier == 1 || scenePrice <= 0) return scenePrice;
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    // At 1.5, a price of 3 gives 4.5 and becomes 4, while 5 gives 7.5 and becomes 8. At 0.2, a
    // price of 1 rounds to 0 and is lifted to 1 below.
    const double scaled = std::nearbyint(static_cast<double>(scenePrice) * multiplier);
    return static_cast<std::int32_t>(std::clamp(scaled, 1.0, kMax));
}

double Prices::PaidAt(const std::string& identifier) {
    const std::string key = PaidAtKey(identifier);
    if (!engine::PlayerPrefs::HasKey(key)) return 1;
    const std::string text = engine::PlayerPrefs::GetString(key, "");
    const auto value = RemoteData::ParseNumber(text);
    if (value && *value > 0) return *value;
    engine::Log::Warning("Prices: \"" + text + "\" under \"" + key +
                         "\" is not a multiplier; the total is taken as paid at the scene's prices");
    return 1;
}

void Prices::KeepPaidAt(const std::string& identifier, double multiplier) {
    const std::string key = PaidAtKey(identifier);
    if (multiplier == 1) {
        if (engine::PlayerPrefs::HasKey(key)) engine::PlayerPrefs::DeleteKey(key);
        return;
    }
    // Read back as the same double, so the next start compares equal.
    engine::PlayerPrefs::SetString(key, Text(multiplier));
}

std::string Prices::Text(double multiplier) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, multiplier);
    if (error != std::errc{}) return "1";
    return std::string(buffer, end);
}

std::int32_t Prices::StepsOfShare(std::int64_t paid, std::int32_t was, std::int32_t price, std::int32_t fee) {
    if (paid <= 0 || was <= 0 || price <= 0 || fee <= 0) return 0;
    // Rounded up, so a last partial fee counts as a step: price 25 at fee 10 takes 3.
    const std::int64_t allSteps = (std::int64_t{price} + fee - 1) / fee;
    // paid / was × price / fee, in integers: each product stays below 2^62.
    const std::int64_t numerator = std::min<std::int64_t>(paid, was) * price;
    const std::int64_t denominator = std::int64_t{was} * fee;
    std::int64_t steps = numerator / denominator;
    const std::int64_t rest = numerator % denominator;
    // With was 100, price 100 and fee 10, paying 25 is 2.5 steps and stays 2, while 35 is 3.5 and
    // becomes 4. Paying all 100 gives 10, which the clamp cuts to 9.
    if (2 * rest > denominator || (2 * rest == denominator && steps % 2 == 1)) ++steps;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(steps, 0, allSteps - 1));
}

}  // namespace game
