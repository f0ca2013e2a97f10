#include "logging/LoggerConfiguratorOutputLoader.h"

#include "logging/BuildKind.h"

namespace Talvik::FilteredLoggerConfigurator {

LoggerConfiguratorOutputLoader::LoggerConfiguratorOutputLoader() : LoggerConfiguratorOutputLoader(ConfigStore::Main()) {}

LoggerConfiguratorOutputLoader::LoggerConfiguratorOutputLoader(ConfigStore& store) : store_(store) {}

bool LoggerConfiguratorOutputLoader::AutogenerateCategories() const {
    return node_ != nullptr && node_->CurrentBuildSettings().autogenerateCategories;
}

FilteredLogger::ConfigPtr LoggerConfiguratorOutputLoader::Load() {
    if (CurrentBuildKind() == BuildKind::Editor) return nullptr;
    nodeUpdated_ = {};
    node_ = store_.Get<LoggerOutputConfig>(LoggerOutputConfig::ConfigKey);
    if (node_ != nullptr) {
        // The node object stays the same; the logger drops its reading of it and reads it again.
        nodeUpdated_ = node_->ExternallyUpdated().Subscribe([this] { changed_.Invoke(node_, node_); });
    }
    return node_;
}

}  // namespace Talvik::FilteredLoggerConfigurator
