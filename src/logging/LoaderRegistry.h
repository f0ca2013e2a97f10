#pragma once
// The registration table of configuration loaders. At start-up the logger creates one
// instance of each, in table order: the framework's own loaders first, then those registered
// with RegisterLoader. A module that brings a loader registers it before the first log call;
// registrations after that reach only loggers created later.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "logging/ILoggerOutputConfigLoader.h"

namespace Talvik::FilteredLogger {

struct LoaderRegistration {
    std::string name;  // dotted full name of the loader class, for diagnostics
    std::function<std::shared_ptr<ILoggerOutputConfigLoader>()> create;
};

// False (and nothing registered) when a loader of that name is already in the table.
bool RegisterLoader(LoaderRegistration registration);
bool UnregisterLoader(const std::string& name);
std::vector<LoaderRegistration> RegisteredLoaders();
std::vector<std::shared_ptr<ILoggerOutputConfigLoader>> CreateRegisteredLoaders();

}  // namespace Talvik::FilteredLogger
