#pragma once
// Message severities and the masks that filter them. A message carries exactly one of Info,
// Warning, Error; filters are masks whose default lets every severity through.
#include <cstdint>
#include <span>

namespace Talvik::FilteredLogger {

enum class Severity : std::uint32_t {
    None = 0,
    Info = 1,
    Warning = 2,
    Error = 4,
    All = 7,
};

// Every bit but the sign bit: the default of type and category filters, so that severities
// added later pass filters written before them.
inline constexpr Severity kDefaultSeverityFilter = static_cast<Severity>(0x7fffffffu);

constexpr Severity operator|(Severity a, Severity b) {
    return static_cast<Severity>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr Severity operator&(Severity a, Severity b) {
    return static_cast<Severity>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr Severity& operator|=(Severity& a, Severity b) { return a = a | b; }

// True when the filter shares a bit with the severity.
constexpr bool Passes(Severity filter, Severity severity) { return (filter & severity) != Severity::None; }

Severity EvaluateSeverityFilter(bool logInfo, bool logWarning, bool logError);
// Entries in the order info, warning, error; missing entries count as false.
Severity EvaluateSeverityFilter(std::span<const bool> severityStates);

}  // namespace Talvik::FilteredLogger
