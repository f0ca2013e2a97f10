#pragma once
// The logger's node in the framework configuration store (key "logger"), and the output
// configuration it stands for once loaded: it always replaces the built-in engine-log
// configuration, with the filter settings of the running kind of build.
//
// File form (every key optional):
//   "logger": {
//     "releaseBuildFilterSettings": {"outputType": "Talvik.FilteredLogger.Output.OstraOutput",
//                                    "typeFilter": ["Warning", "Error"], "autogenerateCategories": true},
//     "devBuildFilterSettings": {...}, "editorFilterSettings": {...},
//     "predefinedCategories": {"name": "Predefined Categories", "categories": [...]},
//     "customCategories": [{"category": "Talvik.Assets", "logTypeFilter": 7, "minimumPriority": 0}],
//     "groupedCategories": [{"name": "Web", "categories": [...]}]
//   }
// Severity masks are a number or a list of "Info", "Warning", "Error", "All", "None".
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "logging/BuildFilterSettings.h"
#include "logging/CategoryGroup.h"
#include "logging/ConfigNode.h"
#include "logging/ILoggerOutputConfig.h"

namespace Talvik::FilteredLoggerConfigurator {

class LoggerConfiguratorConfigNode final : public ConfigNode, public FilteredLogger::ILoggerOutputConfig {
public:
    static constexpr const char* ConfigKey = "logger";
    static constexpr const char* DefaultNodeFileName = "Logger Config Node";
    static constexpr const char* kPredefinedGroupName = "Predefined Categories";
    // The engine-log output's name before the framework's outputs moved under Talvik.
    static constexpr const char* kLegacyOstraOutputName = "FilteredLogger.Output.OstraOutput";

    LoggerConfiguratorConfigNode();

    BuildFilterSettings releaseBuildFilterSettings;
    BuildFilterSettings devBuildFilterSettings;
    BuildFilterSettings editorFilterSettings;
    CategoryGroup predefinedCategories;
    std::vector<FilteredLogger::Config::CategoryConfig> customCategories;
    std::vector<CategoryGroup> groupedCategories;

    // The settings of the running kind of build (see BuildKind).
    const BuildFilterSettings& CurrentBuildSettings() const;

    bool Read(const nlohmann::json& value, std::string& error) override;
    void Validate(std::vector<std::string>& problems) override;

    // The predefined group's rules, then the custom ones, then each group's in order; built
    // on first use and kept until the node is read again or ForgetCategories is called.
    const std::vector<FilteredLogger::Config::CategoryConfig>* Categories() const override;
    // For code that edits the category fields directly.
    void ForgetCategories();
    FilteredLogger::Severity TypeFilter() const override { return CurrentBuildSettings().typeFilter; }
    const FilteredLogger::OutputType& OutputProviderType() const override {
        return CurrentBuildSettings().OutputProviderType();
    }
    bool DisableBuiltInOutput() const override { return true; }

private:
    mutable std::mutex cacheMutex_;
    mutable std::optional<std::vector<FilteredLogger::Config::CategoryConfig>> allCategories_;
};

// The node as the logger's loader reads it from the store.
using LoggerOutputConfig = LoggerConfiguratorConfigNode;

}  // namespace Talvik::FilteredLoggerConfigurator
