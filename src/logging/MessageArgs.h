#pragma once
// The format and arguments of a format call, kept unrendered until an output displays them.
//
// The format uses numbered placeholders: "{0}", "{1}", "{2}", optionally with an alignment
// ("{0,8}" right-aligns in 8 columns, "{0,-8}" left-aligns); "{{" and "}}" write single braces.
// A format string after a colon ("{0:F2}") is accepted and ignored: values use their plain
// text form. A placeholder that names a missing argument, or is malformed, is written as it
// stands, so a faulty format still shows its arguments' place instead of losing the line.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "logging/LogArg.h"

namespace Talvik::FilteredLogger {

struct MessageArgs {
    static constexpr std::int16_t kParametersCount = 0x7fff;

    std::string_view format;
    LogArg arg1 = nullptr;
    LogArg arg2 = nullptr;
    LogArg arg3 = nullptr;
    // 0: a bare format; 1 to 3: that many of arg1..arg3; kParametersCount: `parameters` holds them.
    std::int16_t argsCount = 0;
    std::span<const LogArg> parameters;

    std::string GetMessage() const;
};

// The composite formatting used by GetMessage, exposed for other framework text.
std::string FormatComposite(std::string_view format, std::span<const LogArg> args);

}  // namespace Talvik::FilteredLogger
