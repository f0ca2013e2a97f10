/*
 * Finds a resource by trying the extensions in turn and reads the first regular file. Failures go
 * through one local helper that fills the caller's error, logs it and gives back nullopt.
 */
#include "services/framework/ResourceLoader.h"

#include "engine/scene/Content.h"
#include "logging/Log.h"

namespace Talvik::Assets {

std::optional<Resource> ResourceLoader::Load(std::string_view name,
                                             std::initializer_list<const char*> extensions,
                                             std::string& error) {
    auto fail = [&](std::string why) -> std::optional<Resource> {
        error = std::move(why);
        // A warning: whether the resource is required is the caller's to say.
        Log::Warning([&] { return "ResourceLoader :: Load :: " + error; });
        return std::nullopt;
    };
    for (const char* extension : extensions) {
        std::string relative = std::string(name) + extension;
        std::string resolveError;
        auto path = engine::Content::Resolve(relative, resolveError);
        // A name that does not resolve ends the search at once; a missing file only moves on to
        // the next extension.
        if (!path) return fail(resolveError);
        if (!std::filesystem::is_regular_file(*path)) continue;
        Resource resource{*path, {}};
        std::string readError;
        // The first file found decides: if it cannot be read, later extensions are not tried.
        if (!engine::ReadFile(*path, resource.bytes, readError)) return fail(readError);
        return resource;
    }
    return fail("the resource '" + std::string(name) + "' is missing from the content folder " +
                engine::Content::Root().string());
}

}  // namespace Talvik::Assets
