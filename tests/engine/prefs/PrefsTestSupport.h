/*
 * Gives each preference test a folder of its own on disk, gathers engine log lines while a
 * recorder is alive, and moves whole files in and out of strings so that a test can compare or
 * damage them byte for byte. Folder and recorder both clean up in their destructors, so scope
 * decides how long they last.
 */
#pragma once
// Small helpers shared by the preference tests: a scratch folder, a log recorder and readable
// printing of entries.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/IPreferenceStore.h"

namespace engine {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PreferenceEntry.
inline void PrintTo(const PreferenceEntry& entry, std::ostream* os) {
    *os << "{" << entry.key << ", " << PreferenceTypeName(entry.Type()) << ", " << entry.Text() << "}";
}

}  // namespace engine

namespace prefs_test {

// A fresh folder under the system temp folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        // The process id keeps parallel test runs apart, the counter keeps folders within one run
        // apart.
        path_ = std::filesystem::temp_directory_path() /
                ("mansion-prefs-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        // A killed run may have left a folder under a process id that is now used again.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // The error_code overload does not throw on a failed removal; an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    std::filesystem::path path_;
};

// Records the engine log lines of its lifetime.
class LogCapture {
public:
    LogCapture() {
        // The listener holds this object's address, so the recorder cannot be copied or moved.
        id_ = engine::Log::AddListener(
            [this](const engine::LogMessage& message) { messages_.push_back(message); });
    }
    ~LogCapture() { engine::Log::RemoveListener(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines(engine::LogType type) const {
        std::vector<std::string> lines;
        for (const auto& message : messages_)
            if (message.type == type) lines.push_back(message.text);
        return lines;
    }
    std::vector<std::string> Errors() const { return Lines(engine::LogType::Error); }

private:
    engine::Log::ListenerId id_ = 0;
    std::vector<engine::LogMessage> messages_;
};

inline std::string ReadBytes(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace prefs_test
