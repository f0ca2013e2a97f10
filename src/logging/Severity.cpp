/*
 * Builds a severity mask from separate flags; the span form picks them by position and calls the
 * three-flag form.
 */
#include "logging/Severity.h"

namespace Talvik::FilteredLogger {

Severity EvaluateSeverityFilter(bool logInfo, bool logWarning, bool logError) {
    Severity mask = Severity::None;
    if (logInfo) mask |= Severity::Info;
    if (logWarning) mask |= Severity::Warning;
    if (logError) mask |= Severity::Error;
    return mask;
}

Severity EvaluateSeverityFilter(std::span<const bool> severityStates) {
    auto at = [&](std::size_t i) { return i < severityStates.size() && severityStates[i]; };
    // {true, false, true} gives 1 | 4 = 5; entries after the third are ignored.
    return EvaluateSeverityFilter(at(0), at(1), at(2));
}

}  // namespace Talvik::FilteredLogger
