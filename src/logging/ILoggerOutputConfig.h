#pragma once
// One output configuration: which output class receives messages, which severities pass,
// and per-category rules. The logger reads a configuration when it is added and keeps what
// it read, so a configuration that changes must be removed and added again (loaders do so
// through their change event).
#include <memory>
#include <string>
#include <vector>

#include "logging/CategoryConfig.h"
#include "logging/OutputType.h"
#include "logging/Severity.h"

namespace Talvik::FilteredLogger {

class ILoggerOutputConfig {
public:
    virtual ~ILoggerOutputConfig() = default;
    // nullptr when the configuration has no category rules.
    virtual const std::vector<Config::CategoryConfig>* Categories() const = 0;
    virtual Severity TypeFilter() const = 0;
    // The output class outlives the logger's use of every configuration naming it.
    virtual const OutputType& OutputProviderType() const = 0;
    // When set, the built-in engine-log configuration steps aside while this one is active.
    virtual bool DisableBuiltInOutput() const = 0;
    // Dotted full name of the configuration's class, for messages about it.
    virtual std::string FullTypeName() const;
};

using ConfigPtr = std::shared_ptr<const ILoggerOutputConfig>;

// "Talvik::FilteredLogger::Config::DefaultOutputConfig" -> "Talvik.FilteredLogger.Config.DefaultOutputConfig"
std::string DottedTypeName(const std::type_info& type);

}  // namespace Talvik::FilteredLogger
