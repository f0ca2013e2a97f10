/*
 * Loads the bytes of a named configuration resource and parses them as a property list dictionary,
 * reporting failure through nullopt and `error`.
 */
#include "services/sdk/LocalConfiguration.h"

#include "services/framework/ResourceLoader.h"

namespace sdk {

std::optional<LocalConfiguration::Values> LocalConfiguration::Parse(std::string_view bytes,
                                                                    std::string& error) {
    return engine::PropertyList::ReadDictionary(bytes, error);
}

std::optional<LocalConfiguration::Values> LocalConfiguration::LoadResource(std::string_view name,
                                                                           std::string& error) {
    auto resource = Talvik::Assets::ResourceLoader::Load(name, {".plist", ".xml", ".bytes", ""}, error);
    if (!resource) return std::nullopt;
    auto values = Parse(resource->bytes, error);
    // Parse sees only bytes, so the file's path is put in front of its message; a load error
    // passes through unchanged.
    if (!values) error = resource->path.string().append(": ").append(error);
    return values;
}

}  // namespace sdk
