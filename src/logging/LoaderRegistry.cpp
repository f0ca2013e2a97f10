/*
 * Keeps a process-wide list of named loader factories, guarded by a mutex and starting with the
 * framework's own loader. Registration and removal edit the list by name, while creation runs the
 * factories in list order over a copy.
 */
#include "logging/LoaderRegistry.h"

#include <algorithm>
#include <mutex>

#include "logging/LoggerConfiguratorOutputLoader.h"

namespace Talvik::FilteredLogger {
namespace {

struct Table {
    std::mutex mutex;
    std::vector<LoaderRegistration> loaders{
        {FilteredLoggerConfigurator::LoggerConfiguratorOutputLoader::kFullName,
         [] { return std::make_shared<FilteredLoggerConfigurator::LoggerConfiguratorOutputLoader>(); }},
    };
};

// Built on first use, so static initialisers in other source files can register loaders whatever
// order they run in.
Table& TheTable() {
    static Table table;
    return table;
}

}  // namespace

bool RegisterLoader(LoaderRegistration registration) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    // Calling an empty std::function throws, so such an entry is refused before it can break
    // CreateRegisteredLoaders.
    if (!registration.create) return false;
    for (const auto& known : t.loaders)
        if (known.name == registration.name) return false;
    t.loaders.push_back(std::move(registration));
    return true;
}

bool UnregisterLoader(const std::string& name) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    return std::erase_if(t.loaders, [&](const LoaderRegistration& r) { return r.name == name; }) > 0;
}

std::vector<LoaderRegistration> RegisteredLoaders() {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    return t.loaders;
}

std::vector<std::shared_ptr<ILoggerOutputConfigLoader>> CreateRegisteredLoaders() {
    std::vector<std::shared_ptr<ILoggerOutputConfigLoader>> loaders;
    // The factories run on a copy, without the lock, so one may itself register or unregister
    // loaders; that affects later passes only. A factory that returns null is skipped.
    for (const auto& r : RegisteredLoaders())
        if (auto loader = r.create()) loaders.push_back(std::move(loader));
    return loaders;
}

}  // namespace Talvik::FilteredLogger
