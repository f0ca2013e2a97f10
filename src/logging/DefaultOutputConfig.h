#pragma once
#include "logging/ILoggerOutputConfig.h"

namespace Talvik::FilteredLogger::Config {

// The built-in configuration: everything to the engine log, no category rules.
class DefaultOutputConfig final : public ILoggerOutputConfig {
public:
    const OutputType* outputProviderType = &OstraOutputType();
    Severity typeFilter = kDefaultSeverityFilter;

    const std::vector<CategoryConfig>* Categories() const override { return nullptr; }
    Severity TypeFilter() const override { return typeFilter; }
    const OutputType& OutputProviderType() const override { return *outputProviderType; }
    bool DisableBuiltInOutput() const override { return false; }
};

}  // namespace Talvik::FilteredLogger::Config
