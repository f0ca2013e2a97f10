#pragma once
// An output class as configurations name it: its full name and how to make an instance.
// Configuration files name outputs by full name; FindOutputType also accepts the names
// output classes had before they were renamed, so older files keep working.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "logging/ILoggerOutput.h"

namespace Talvik::FilteredLogger {

struct OutputType {
    std::string fullName;
    std::function<std::shared_ptr<ILoggerOutput>()> create;
};

// The built-in outputs; their addresses identify the output class.
const OutputType& OstraOutputType();
const OutputType& ConsoleOutputType();

// Makes an output class known by name. The type must stay alive for the whole run; a
// second type with a name already known is refused.
bool RegisterOutputType(const OutputType& type);

// The output class with this full name or an earlier name of it; nullptr when unknown.
const OutputType* FindOutputType(std::string_view name);

}  // namespace Talvik::FilteredLogger
