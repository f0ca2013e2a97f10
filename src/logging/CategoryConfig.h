#pragma once
#include <cstdint>
#include <string>

#include "logging/Severity.h"

namespace Talvik::FilteredLogger::Config {

struct CategoryConfig {
    std::string category;  // dotted name, matched exactly against the caller's name prefixes
    Severity logTypeFilter = kDefaultSeverityFilter;
    std::uint32_t minimumPriority = 0;
    bool readOnlyCategory = false;  // protects the entry in the configuration editor only

    bool operator==(const CategoryConfig&) const = default;
};

}  // namespace Talvik::FilteredLogger::Config
