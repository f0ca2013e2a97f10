#pragma once
// Where the game's content lives, and the one way to turn a content name into a file path.
// Names come from scene files and settings, so they are resolved strictly inside the content
// folder: no absolute paths, no "..", no symbolic links leading out.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Content {
public:
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();
    // $MANSION_CONTENT, else the content folder next to the executable or under
    // ../share/games/mansion/content.
    static std::optional<std::filesystem::path> Locate(const std::filesystem::path& executable);

    // content/<relative>, or nullopt (with `error`) when the name would leave the content folder.
    static std::optional<std::filesystem::path> Resolve(std::string_view relative, std::string& error);
    static bool ReadText(std::string_view relative, std::string& out, std::string& error);
};

bool ReadFile(const std::filesystem::path& path, std::string& out, std::string& error);

}  // namespace engine
