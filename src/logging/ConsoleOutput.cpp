#include "logging/ConsoleOutput.h"

#include <cstdio>
#include <string>

namespace Talvik::FilteredLogger::Output {

void ConsoleOutput::Log(std::string_view message, std::uint32_t priority, Severity severity,
                        const engine::Object* /*context*/) {
    Log(message, priority, severity);
}

void ConsoleOutput::Log(std::string_view message, std::uint32_t /*priority*/, Severity severity) {
    if (severity != Severity::Info && severity != Severity::Warning && severity != Severity::Error) return;
    // One write per line, so lines from different threads never interleave.
    std::string line;
    line.reserve(message.size() + 1);
    line.append(message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

}  // namespace Talvik::FilteredLogger::Output
