#pragma once
#include "logging/ILoggerOutput.h"

namespace Talvik::FilteredLogger::Output {

// Writes to the engine log: Info as an information line, Warning as a warning, Error as an
// error; any other severity value writes nothing. Priority is ignored. The engine log has no
// per-line object link, so a context changes nothing about the line written.
class OstraOutput final : public ILoggerOutput {
public:
    static constexpr const char* kFullName = "Talvik.FilteredLogger.Output.OstraOutput";

    void Log(std::string_view message, std::uint32_t priority, Severity severity,
             const engine::Object* context) override;
    void Log(std::string_view message, std::uint32_t priority, Severity severity) override;
};

}  // namespace Talvik::FilteredLogger::Output
