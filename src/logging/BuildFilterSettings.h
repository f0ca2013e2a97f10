#pragma once
#include <string>

#include "logging/OstraOutput.h"
#include "logging/OutputType.h"
#include "logging/Severity.h"

namespace Talvik::FilteredLoggerConfigurator {

// The logger settings of one kind of build.
struct BuildFilterSettings {
    std::string outputType = FilteredLogger::Output::OstraOutput::kFullName;  // full name of the output class
    FilteredLogger::Severity typeFilter = FilteredLogger::kDefaultSeverityFilter;
    bool autogenerateCategories = true;

    // The class `outputType` names, under its current or an earlier name. An unknown name
    // falls back to the engine-log output, so a misspelt setting never silences the log.
    const FilteredLogger::OutputType& OutputProviderType() const;
    bool NamesKnownOutput() const { return FilteredLogger::FindOutputType(outputType) != nullptr; }
    void SetOutputProviderType(const FilteredLogger::OutputType& type) { outputType = type.fullName; }

    bool operator==(const BuildFilterSettings&) const = default;
};

}  // namespace Talvik::FilteredLoggerConfigurator
