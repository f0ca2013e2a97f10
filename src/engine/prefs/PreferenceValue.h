#pragma once
// The value of one preference key. A key holds exactly one of the three kinds; the kind is
// part of the value, so reading with another kind's getter can answer the default.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

enum class PreferenceType : std::uint8_t { Int, Float, String };

using PreferenceValue = std::variant<std::int32_t, float, std::string>;

PreferenceType TypeOf(const PreferenceValue& value);

// "int", "float", "string": the names the command line and listings use.
const char* PreferenceTypeName(PreferenceType type);
std::optional<PreferenceType> ParsePreferenceType(std::string_view name);

// Floats are written in the shortest form that reads back to the same bits (nan, inf, -0 too).
std::string FormatPreferenceValue(const PreferenceValue& value);

// The whole text must be the value: "12abc", "1.5" as an int, or an int beyond int32 fail.
std::optional<PreferenceValue> ParsePreferenceValue(PreferenceType type, std::string_view text);

}  // namespace engine
