#include "services/sdk/LocalConfiguration.h"

#include <filesystem>

#include "engine/native/PropertyList.h"
#include "engine/scene/Content.h"

namespace sdk {

std::optional<LocalConfiguration::Values> LocalConfiguration::Parse(std::string_view bytes, std::string& error) {
    return engine::PropertyList::ReadDictionary(bytes, error);
}

std::optional<LocalConfiguration::Values> LocalConfiguration::LoadResource(std::string_view name, std::string& error) {
    for (const char* extension : {".plist", ".xml", ".bytes", ""}) {
        std::string relative = std::string(name) + extension;
        std::string resolveError;
        auto path = engine::Content::Resolve(relative, resolveError);
        if (!path) {
            error = resolveError;
            return std::nullopt;
        }
        if (!std::filesystem::is_regular_file(*path)) continue;
        std::string bytes;
        if (!engine::ReadFile(*path, bytes, error)) return std::nullopt;
        auto values = Parse(bytes, error);
        if (!values) error = path->string().append(": ").append(error);
        return values;
    }
    error = "the resource '" + std::string(name) + "' is missing from the content folder " +
            engine::Content::Root().string();
    return std::nullopt;
}

}  // namespace sdk
