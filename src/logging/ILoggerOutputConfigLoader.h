#pragma once
// A source of one output configuration, created by the logger at start-up from the loader
// registration table.
#include "engine/core/Event.h"
#include "logging/ILoggerOutputConfig.h"

namespace Talvik::FilteredLogger {

class ILoggerOutputConfigLoader {
public:
    // Raised with (newOutput, oldOutput) when the loaded configuration is replaced or has
    // changed in place (then both are the same object). Raised on the thread that noticed
    // the change.
    using ConfigChangedFrom = engine::Event<ConfigPtr, ConfigPtr>;

    virtual ~ILoggerOutputConfigLoader() = default;
    virtual ConfigChangedFrom& LoggerOutputConfigChangedFrom() = 0;
    // Whether the loaded configuration's category rules should be applied.
    virtual bool AutogenerateCategories() const = 0;
    // nullptr when the loader has no configuration to offer.
    virtual ConfigPtr Load() = 0;
};

}  // namespace Talvik::FilteredLogger
