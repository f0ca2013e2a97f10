#pragma once
#include "logging/ILoggerOutput.h"

namespace Talvik::FilteredLogger::Output {

// Writes the message and a line end to standard output for Info, Warning and Error; any
// other severity value writes nothing. The context is ignored.
class ConsoleOutput final : public ILoggerOutput {
public:
    static constexpr const char* kFullName = "Talvik.FilteredLogger.Output.ConsoleOutput";

    void Log(std::string_view message, std::uint32_t priority, Severity severity,
             const engine::Object* context) override;
    void Log(std::string_view message, std::uint32_t priority, Severity severity) override;
};

}  // namespace Talvik::FilteredLogger::Output
