/*
 * Cuts text into owned copies of its parts, so the results outlive the text they came from.
 * SplitWithoutEmpty filters what the unlimited Split returns.
 */
#include "services/sdk/StringExtensions.h"

namespace GKExtension {

std::vector<std::string> StringExtensions::SplitWithoutEmpty(std::string_view text, char separator) {
    std::vector<std::string> out;
    // The one-character view points at the local parameter, which lives until the loop has ended.
    for (const std::string& part : Split(text, std::string_view(&separator, 1)))
        if (!part.empty()) out.push_back(part);
    return out;
}

std::vector<std::string> StringExtensions::Split(std::string_view text, std::string_view separator) {
    if (separator.empty()) return {std::string(text)};
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, from)) {
        out.emplace_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    // What follows the last separator is a part too: "a,,b," gives a, empty, b, empty, and an
    // empty text gives one empty part.
    out.emplace_back(text.substr(from));
    return out;
}

std::vector<std::string> StringExtensions::Split(std::string_view text, char separator, int count) {
    std::vector<std::string> out;
    if (count <= 0) return out;
    std::size_t from = 0;
    // Stops one part short to leave room for the rest: "a:b:c" with count 2 gives "a" and "b:c".
    while (static_cast<int>(out.size()) < count - 1) {
        std::size_t at = text.find(separator, from);
        if (at == std::string_view::npos) break;
        out.emplace_back(text.substr(from, at - from));
        from = at + 1;
    }
    out.emplace_back(text.substr(from));
    return out;
}

}  // namespace GKExtension
