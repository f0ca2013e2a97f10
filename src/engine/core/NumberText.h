#pragma once
// Numbers read from text the same way everywhere: the whole text must be the number (no white
// space, no leading '+'), read without the locale, so "1.5" means the same on every device.
#include <charconv>
#include <string_view>
#include <system_error>

namespace engine {

template <class T>
bool ParseWholeNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

}  // namespace engine
