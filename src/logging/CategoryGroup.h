#pragma once
#include <string>
#include <vector>

#include "logging/CategoryConfig.h"

namespace Talvik::FilteredLoggerConfigurator {

// A named list of category rules. The two flags protect the group in the configuration
// editor and have no effect on filtering.
struct CategoryGroup {
    static constexpr const char* kNewGroupName = "New Group";

    bool disableNameChanges = false;
    bool disableCategoriesChanges = false;
    std::string name = kNewGroupName;
    std::vector<FilteredLogger::Config::CategoryConfig> categories;
};

}  // namespace Talvik::FilteredLoggerConfigurator
