/*
 * Resolves the configured output name to its output class on each call, so a changed name takes
 * effect at once.
 */
#include "logging/BuildFilterSettings.h"

namespace Talvik::FilteredLoggerConfigurator {

const FilteredLogger::OutputType& BuildFilterSettings::OutputProviderType() const {
    const FilteredLogger::OutputType* type = FilteredLogger::FindOutputType(outputType);
    return type != nullptr ? *type : FilteredLogger::OstraOutputType();
}

}  // namespace Talvik::FilteredLoggerConfigurator
