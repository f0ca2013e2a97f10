/*
 * Appends numbers and addresses to a string for the value templates in the header; the four
 * numeric functions share one std::to_chars helper, so their text does not depend on the locale.
 */
#include "logging/LogArg.h"

#include <charconv>
#include <cstdio>

namespace Talvik::FilteredLogger::detail {
namespace {

template <class T>
void AppendChars(std::string& out, T v) {
    // 64 characters exceed the 20 that a 64-bit integer can need, and the shortest form of any
    // double.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (ec == std::errc()) out.append(buffer, end);
}

}  // namespace

void AppendSigned(std::string& out, long long v) { AppendChars(out, v); }
void AppendUnsigned(std::string& out, unsigned long long v) { AppendChars(out, v); }
// Shortest text that reads back to the same value, so 0.1f prints as 0.1.
void AppendFloat(std::string& out, float v) { AppendChars(out, v); }
void AppendDouble(std::string& out, double v) { AppendChars(out, v); }

void AppendPointer(std::string& out, const void* p) {
    char buffer[32];
    int n = std::snprintf(buffer, sizeof buffer, "%p", p);
    if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
}

}  // namespace Talvik::FilteredLogger::detail
