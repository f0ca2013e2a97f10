/*
 * Turns text into numbers strictly: white space and one leading plus are stripped, then the whole
 * remainder must parse, so a bad value becomes nullopt or the caller's fallback, never a partial
 * number.
 */
#pragma once
// Reading configuration values, which are all text: exact decimal numbers, nothing else.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sdk {

// The result points into the caller's text and is valid only as long as that text.
inline std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A finite decimal number (surrounding white space allowed), else nullopt.
inline std::optional<double> ParseDecimal(std::string_view text) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character it can't use, so the end check rejects "1.5s"; it
    // also accepts "inf" and "nan", which isfinite refuses.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

inline std::int32_t ParseIntOr(std::string_view text, std::int32_t fallback) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // "3.0" stops at the point and "3000000000" overflows 32 bits; both give the fallback.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return fallback;
    return v;
}

}  // namespace sdk
