#pragma once
// What both hosts do before the first frame: find the content, register every component class
// a scene may name, open the preference store, install the engine's modules into the frame.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/Platform.h"

namespace engine {
class SqlitePreferenceStore;
}

namespace host {

// A fresh start: the engine emptied, the publisher layer's and the gameplay's class-wide state
// cleared (ResetClassState) and the random generator seeded.
void ResetGame(std::uint64_t seed);

// Every component class of the engine modules and the game.
void RegisterAllTypes();

// --content DIR when given, else the content next to the program. False with a one-line error.
bool SetUpContent(const std::string& contentDir, std::string& error);

// Opens the store (the default path when `path` is empty) and makes it the game's store,
// committed at the end of every frame.
std::unique_ptr<engine::SqlitePreferenceStore> OpenPreferences(const std::string& path, std::string& error);

// After Engine::Reset: the platform devices, the scene loader and the frame's commit.
void InstallEngine(const engine::PlatformSettings& platform);

}  // namespace host
