#pragma once
// Where displayed messages go. The logger hands an output the message's text form; one
// instance per output class is shared by every configuration that names the class, and it is
// called from any thread that logs.
#include <cstdint>
#include <string_view>

#include "logging/Severity.h"

namespace engine {
class Object;
}

namespace Talvik::FilteredLogger {

class ILoggerOutput {
public:
    virtual ~ILoggerOutput() = default;
    // `context` is the engine object the message concerns.
    virtual void Log(std::string_view message, std::uint32_t priority, Severity severity,
                     const engine::Object* context) = 0;
    virtual void Log(std::string_view message, std::uint32_t priority, Severity severity) = 0;
};

}  // namespace Talvik::FilteredLogger
