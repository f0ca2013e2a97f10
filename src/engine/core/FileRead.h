#pragma once
// The one way the programs read a whole file they were pointed at (content, scripts, settings,
// caches). What is not a regular file is refused before it is read: a directory, a FIFO that
// would block the frame for ever, a device that never ends. So is a file larger than the
// caller's limit, which is stated where each caller declares it. Each refusal is one line
// naming the file.
#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

bool ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                     std::string& error);

// Limits of the files the programs read [bytes].
inline constexpr std::size_t kMaxContentFileBytes = 64u << 20;  // scenes, templates, assets, remote settings
inline constexpr std::size_t kMaxScriptFileBytes = 16u << 20;   // --input scripts
inline constexpr std::size_t kMaxSettingsFileBytes =
    4u << 20;                                             // notification schedule, framework settings, caches
inline constexpr std::size_t kMaxIdFileBytes = 4u << 10;  // device id files

}  // namespace engine
