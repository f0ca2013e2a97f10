#include "engine/scene/Content.h"

#include "engine/core/FileRead.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace engine {
namespace fs = std::filesystem;

namespace {
fs::path& RootPath() {
    static fs::path root = "content";
    return root;
}
}  // namespace

void Content::SetRoot(fs::path root) { RootPath() = std::move(root); }
const fs::path& Content::Root() { return RootPath(); }

std::optional<fs::path> Content::Locate(const fs::path& executable) {
    if (const char* env = std::getenv("MANSION_CONTENT"); env != nullptr && fs::is_directory(env)) return fs::path(env);
    // Relative to the program only, so a moved or installed copy finds its own: the build tree
    // links content/ beside each program, an install keeps it under share/games/mansion.
    std::error_code ec;
    fs::path dir = fs::weakly_canonical(executable, ec).parent_path();
    for (const fs::path& candidate :
         {dir / "content", dir / ".." / "share" / "games" / "mansion" / "content"}) {
        if (fs::is_directory(candidate / "scenes")) return fs::weakly_canonical(candidate, ec);
    }
    return std::nullopt;
}

std::optional<fs::path> Content::Resolve(std::string_view relative, std::string& error) {
    fs::path rel(relative);
    if (relative.empty() || rel.is_absolute() || rel.has_root_name()) {
        error = "'" + std::string(relative) + "' is not a name inside the content folder";
        return std::nullopt;
    }
    for (const fs::path& part : rel)
        if (part == "..") {
            error = "'" + std::string(relative) + "' leaves the content folder";
            return std::nullopt;
        }
    fs::path full = Root() / rel;
    std::error_code ec;
    // Every file of a level passes here, a hundred of them from a dozen folders, and resolving a
    // path asks the system about each of its parts: the root's resolution and each existing
    // folder's are kept until the root changes. The file itself is looked at every time, so a
    // link put in its place is still followed (folders are not swapped for links under a
    // running game).
    thread_local fs::path resolvedFrom, canonicalRoot;
    thread_local std::unordered_map<std::string, fs::path> folders;
    if (resolvedFrom.native() != Root().native() || canonicalRoot.empty()) {
        canonicalRoot = fs::weakly_canonical(Root(), ec);
        resolvedFrom = Root();
        folders.clear();
    }
    fs::path canonical;
    if (fs::is_symlink(fs::symlink_status(full, ec))) {
        canonical = fs::weakly_canonical(full, ec);
    } else {
        fs::path folder = full.parent_path();
        auto known = folders.find(folder.native());
        if (known != folders.end()) {
            canonical = known->second / full.filename();
        } else {
            fs::path resolved = fs::weakly_canonical(folder, ec);
            canonical = resolved / full.filename();
            if (fs::is_directory(folder, ec)) folders.emplace(folder.native(), std::move(resolved));
        }
    }
    auto [rootEnd, _] = std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), canonical.begin(), canonical.end());
    if (rootEnd != canonicalRoot.end()) {
        error = "'" + std::string(relative) + "' leads out of the content folder";
        return std::nullopt;
    }
    return full;
}

bool ReadFile(const fs::path& path, std::string& out, std::string& error) {
    return ReadRegularFile(path, kMaxContentFileBytes, out, error);
}

bool Content::ReadText(std::string_view relative, std::string& out, std::string& error) {
    auto path = Resolve(relative, error);
    return path && ReadFile(*path, out, error);
}

}  // namespace engine
