/*
 * Converts a ground position to text and back. Formatting drops the height; parsing splits the
 * text at its bar and has Number check each half, and one bad half rejects the whole position.
 */
#include "customers/SavedPosition.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace game {

namespace {

std::string_view Trim(std::string_view s) {
    constexpr std::string_view kSpace = " \t\r\n";
    std::size_t begin = s.find_first_not_of(kSpace);
    if (begin == std::string_view::npos) return {};
    return s.substr(begin, s.find_last_not_of(kSpace) - begin + 1);
}

std::optional<float> Number(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return std::nullopt;
    float value = 0;
    // std::from_chars ignores the locale, so "1.5" reads the same on every device.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole trimmed text, so "1.5x" fails although from_chars reads 1.5
    // from it. The isfinite test is needed because from_chars also accepts "inf" and "nan".
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    if (std::fabs(value) > kSavedPlaceLimit) return std::nullopt;
    return value;
}

void Append(std::string& out, float value) {
    // The shortest text that reads back as the same float fits well within 32 characters, so the
    // error code is not checked.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace

std::string FormatSavedPosition(engine::Vec3 position) {
    std::string out;
    Append(out, position.x);
    out += '|';
    Append(out, position.z);
    return out;
}

std::optional<engine::Vec2> ParseSavedPosition(std::string_view text) {
    std::size_t bar = text.find('|');
    // The second search refuses a further bar, as in "1|2|3".
    if (bar == std::string_view::npos || text.find('|', bar + 1) != std::string_view::npos) return std::nullopt;
    std::optional<float> x = Number(text.substr(0, bar));
    std::optional<float> z = Number(text.substr(bar + 1));
    if (!x || !z) return std::nullopt;
    return engine::Vec2{*x, *z};
}

}  // namespace game
