/*
 * Passes log text to the engine log, choosing the call by severity; the overload with a context
 * drops it and forwards to the other.
 */
#include "logging/OstraOutput.h"

#include "engine/core/Log.h"

namespace Talvik::FilteredLogger::Output {

void OstraOutput::Log(std::string_view message, std::uint32_t priority, Severity severity,
                      const engine::Object* /*context*/) {
    Log(message, priority, severity);
}

void OstraOutput::Log(std::string_view message, std::uint32_t /*priority*/, Severity severity) {
    switch (severity) {
        case Severity::Info: engine::Log::Info(message); break;
        case Severity::Warning: engine::Log::Warning(message); break;
        case Severity::Error: engine::Log::Error(message); break;
        // A combined mask such as Info | Error (5) matches no case.
        default: break;
    }
}

}  // namespace Talvik::FilteredLogger::Output
