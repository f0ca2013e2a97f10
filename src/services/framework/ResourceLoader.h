#pragma once
// The framework's resources: files in the content folder named without their extension
// ("Android/AndroidConfiguration"). A resource that cannot be found or read is reported under
// "Talvik.Assets", and the caller gets the reason too.
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace Talvik::Assets {

struct Resource {
    std::filesystem::path path;  // the file that held it
    std::string bytes;
};

class ResourceLoader {
public:
    // The first existing file of <name><extension>, extensions in the order given.
    // nullopt with `error` when none exists, the name leaves the content folder, or reading fails.
    static std::optional<Resource> Load(std::string_view name, std::initializer_list<const char*> extensions,
                                        std::string& error);
};

}  // namespace Talvik::Assets
