#pragma once
// Small text helpers of the SDK layer.
#include <string>
#include <string_view>
#include <vector>

namespace GKExtension {

class StringExtensions {
public:
    // Splits at `separator` and drops the empty parts.
    static std::vector<std::string> SplitWithoutEmpty(std::string_view text, char separator);
    // Splits at every occurrence of `separator` and keeps the empty parts; an empty separator
    // gives the whole text.
    static std::vector<std::string> Split(std::string_view text, std::string_view separator);
    // At most `count` parts; the last holds the rest, separators included. count <= 0 gives none.
    static std::vector<std::string> Split(std::string_view text, char separator, int count);
};

}  // namespace GKExtension
