/*
 * Supplies what the checks share: the table of targets, the folder they write their files into,
 * line splitting and the engine reset. The table, the folder path and the type registration are
 * function-local statics, built on the first call and then kept for the process. ResetEngine asks
 * for the content folder, so the first reset also pays for copying it, and the copy is deleted at
 * exit.
 */
#include "FuzzHarness.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <system_error>

#include "HostSetup.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Content.h"
#include "engine/scene/Templates.h"
#include "services/sdk/SimulatedSdk.h"

namespace fuzz {
namespace fs = std::filesystem;

namespace {

std::vector<Target> BuildTargets() {
    return {SceneTarget(),          TemplateTarget(),      AssetTarget(),         PropertyListTarget(),
            RemoteConfigTarget(),   SavedPositionTarget(), ScriptedInputTarget(), ImpressionQueueTarget(),
            RevenueHandlerTarget(), FrameLogTarget(),      JsonTarget()};
}

void RemoveContentCopy();

fs::path MakeContentCopy() {
    fs::path copy = fs::temp_directory_path() / ("mansion-fuzz-content-" + std::to_string(getpid()));
    std::error_code ec;
    // A process id can come round again, so a folder left by a killed process may already have
    // this name. Removing it keeps its files out of the new copy.
    fs::remove_all(copy, ec);
    fs::copy(MANSION_FUZZ_CONTENT_DIR, copy, fs::copy_options::recursive, ec);
    if (ec) {
        std::fprintf(stderr, "fuzz: cannot copy the content folder %s to %s: %s\n", MANSION_FUZZ_CONTENT_DIR,
                     copy.c_str(), ec.message().c_str());
        std::abort();
    }
    return copy;
}

void RemoveContentCopy() {
    std::error_code ec;
    fs::remove_all(ContentCopy(), ec);
}

}  // namespace

std::span<const Target> Targets() {
    static const std::vector<Target> all = BuildTargets();
    return all;
}

const Target* FindTarget(std::string_view name) {
    for (const Target& t : Targets())
        if (t.name == name) return &t;
    return nullptr;
}

const fs::path& ContentCopy() {
    static const fs::path copy = MakeContentCopy();
    // Registered once the path is made, so the removal runs before the path is destroyed (a
    // handler registered while it was being made ran after, and found nothing to remove).
    static const bool removedAtExit = std::atexit(RemoveContentCopy) == 0;
    (void)removedAtExit;
    return copy;
}

std::string_view TakeLine(std::string_view& input) {
    // Without a newline, end is npos: the whole input is the line and the rest becomes empty. For
    // "7\r\nab" the line is "7" and input becomes "ab".
    std::size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

void RegisterTypesOnce() {
    static const bool done = [] {
        host::RegisterAllTypes();
        return true;
    }();
    (void)done;
}

void ResetEngine() {
    static std::unique_ptr<engine::MemoryPreferenceStore> store;
    static const bool quiet = [] {
        // Every rejected input logs an error; thousands a second on the terminal would be the
        // whole cost of fuzzing.
        engine::Log::SetStderrEnabled(std::getenv("MANSION_FUZZ_LOG") != nullptr);
        return true;
    }();
    (void)quiet;
    engine::Content::SetRoot(ContentCopy());
    host::ResetGame(1);
    // The pointer is cleared before the assignment below destroys the previous store, so
    // PlayerPrefs does not keep pointing at a freed one. The store is static because it must
    // outlive this call.
    engine::PlayerPrefs::SetStore(nullptr);
    store = std::make_unique<engine::MemoryPreferenceStore>();
    engine::PlayerPrefs::SetStore(store.get());
    host::InstallEngine(engine::PlatformSettings{});
    sdk::ConfigureSimulatedSdk(sdk::SimSdkSettings{});
}

}  // namespace fuzz
