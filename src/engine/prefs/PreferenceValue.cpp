/*
 * Converts preference values to and from text. The text does not carry the type, so a caller must
 * keep the type name beside it: ParsePreferenceType turns the name back into a type, which
 * ParsePreferenceValue needs to read the text.
 */
#include "engine/prefs/PreferenceValue.h"

#include <charconv>
#include <system_error>

namespace engine {

PreferenceType TypeOf(const PreferenceValue& value) {
    // Holds only while the variant's alternatives stand in the same order as the enumerators.
    return static_cast<PreferenceType>(value.index());
}

const char* PreferenceTypeName(PreferenceType type) {
    switch (type) {
        case PreferenceType::Int:
            return "int";
        case PreferenceType::Float:
            return "float";
        case PreferenceType::String:
            return "string";
    }
    return "int";
}

std::optional<PreferenceType> ParsePreferenceType(std::string_view name) {
    // Compares with the names PreferenceTypeName gives, so both directions share one spelling.
    for (PreferenceType type : {PreferenceType::Int, PreferenceType::Float, PreferenceType::String})
        if (name == PreferenceTypeName(type)) return type;
    return std::nullopt;
}

std::string FormatPreferenceValue(const PreferenceValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    // Large enough for both number kinds, so the error code is not checked: an int32 takes at most
    // 11 characters, as in -2147483648.
    char buffer[32];
    std::to_chars_result result{};
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        result = std::to_chars(buffer, buffer + sizeof buffer, *i);
    } else {
        // Without a format argument to_chars gives the shortest text that round-trips.
        result = std::to_chars(buffer, buffer + sizeof buffer, std::get<float>(value));
    }
    return std::string(buffer, result.ptr);
}

std::optional<PreferenceValue> ParsePreferenceValue(PreferenceType type, std::string_view text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    switch (type) {
        case PreferenceType::Int: {
            std::int32_t value = 0;
            auto [end, error] = std::from_chars(first, last, value);
            // The whole text must be one number in range: "12x", " 12", "+12" and "3000000000" all
            // give nullopt.
            if (text.empty() || error != std::errc{} || end != last) return std::nullopt;
            return PreferenceValue{value};
        }
        case PreferenceType::Float: {
            float value = 0.0f;
            // from_chars ignores the locale, so the decimal separator is a point everywhere.
            auto [end, error] = std::from_chars(first, last, value);
            if (text.empty() || error != std::errc{} || end != last) return std::nullopt;
            return PreferenceValue{value};
        }
        case PreferenceType::String:
            return PreferenceValue{std::string(text)};
    }
    return std::nullopt;
}

}  // namespace engine
