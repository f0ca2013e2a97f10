#pragma once
#include <memory>

#include "engine/core/Event.h"
#include "logging/ConfigStore.h"
#include "logging/ILoggerOutputConfigLoader.h"
#include "logging/LoggerConfiguratorConfigNode.h"

namespace Talvik::FilteredLoggerConfigurator {

// Loads the logger's node from the framework configuration store, and asks the logger to
// take it again whenever the store rewrites it from a changed file.
class LoggerConfiguratorOutputLoader final : public FilteredLogger::ILoggerOutputConfigLoader {
public:
    static constexpr const char* kFullName = "Talvik.FilteredLoggerConfigurator.LoggerConfiguratorOutputLoader";

    LoggerConfiguratorOutputLoader();  // over ConfigStore::Main()
    explicit LoggerConfiguratorOutputLoader(ConfigStore& store);

    ConfigChangedFrom& LoggerOutputConfigChangedFrom() override { return changed_; }
    // The current build settings' flag while a node is loaded; false otherwise.
    bool AutogenerateCategories() const override;
    // Nothing in editor builds; otherwise the store's "logger" node (nullptr when it has none).
    FilteredLogger::ConfigPtr Load() override;

    const std::shared_ptr<LoggerOutputConfig>& LoadedNode() const { return node_; }

private:
    ConfigStore& store_;
    std::shared_ptr<LoggerOutputConfig> node_;
    engine::ScopedConnection nodeUpdated_;
    ConfigChangedFrom changed_;
};

}  // namespace Talvik::FilteredLoggerConfigurator
