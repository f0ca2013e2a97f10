#include "SimRunner.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "engine/scene/SceneLoader.h"
#include "HostSetup.h"

namespace sim {

SimRunner::SimRunner(SimOptions options) : options_(std::move(options)) {}

SimRunner::~SimRunner() {
    engine::Engine::Get().Reset();
    engine::PlayerPrefs::SetStore(nullptr);
    if (store_) store_->Close();
    engine::Log::SetFile("");
}

std::uint64_t SimRunner::FramesWanted() const {
    if (options_.frames) return *options_.frames;
    double seconds = options_.seconds.value_or(600.0);
    return static_cast<std::uint64_t>(std::llround(seconds / options_.dt));
}

bool SimRunner::Start(std::string& error) {
    if (!options_.logFile.empty() && !engine::Log::SetFile(options_.logFile)) {
        error = "cannot write the log file " + options_.logFile;
        return false;
    }
    if (!host::SetUpContent(options_.contentDir, error)) return false;

    engine::Engine& e = engine::Engine::Get();
    e.Reset();
    engine::Random::Seed(options_.seed);
    engine::Application::gravity = engine::Application::kDefaultGravity;

    store_ = host::OpenPreferences(options_.prefsPath, error);
    if (!store_) return false;
    host::RegisterAllTypes();
    engine::PlatformSettings platform;
    platform.userDataFolder = options_.userDataFolder.empty() ? engine::DefaultUserDataFolder() : options_.userDataFolder;
    host::InstallEngine(platform);
    return e.LoadSceneNow(options_.scene, error);
}

void SimRunner::Step() {
    auto begin = std::chrono::steady_clock::now();
    engine::Engine::Get().Tick(options_.dt);
    wall_ += std::chrono::steady_clock::now() - begin;
    ++frames_;
}

void SimRunner::Run(const std::function<void(double)>& progress) {
    std::uint64_t wanted = FramesWanted();
    std::uint64_t every = std::max<std::uint64_t>(1, wanted / 200);
    for (std::uint64_t i = 0; i < wanted; ++i) {
        Step();
        if (progress && i % every == 0) progress(static_cast<double>(i) / static_cast<double>(wanted));
    }
    if (progress) progress(1.0);
}

bool SimRunner::WriteDump(std::string& error) const {
    if (options_.dumpScene.empty()) return true;
    std::ofstream out(options_.dumpScene);
    if (!out) {
        error = "cannot write the scene dump " + options_.dumpScene;
        return false;
    }
    out << engine::SceneDump::Dump().dump(2) << "\n";
    return static_cast<bool>(out);
}

void SimRunner::PrintSummary(std::ostream& out) const {
    double wall = std::chrono::duration<double>(wall_).count();
    double game = engine::Time::time();
    std::size_t objects = 0, components = 0;
    for (const auto& o : engine::Engine::Get().Objects()) {
        ++objects;
        components += o->components().size();
    }
    out << "mansion-sim: scene " << options_.scene << ", seed " << options_.seed << "\n"
        << std::fixed << std::setprecision(1) << "  " << frames_ << " frames, " << game << " s of game time in "
        << std::setprecision(3) << wall << " s of wall time";
    if (wall > 0) out << " (" << std::setprecision(0) << game / wall << "x real time)";
    out << "\n  " << objects << " objects, " << components << " components; log: "
        << engine::Log::Count(engine::LogType::Warning) << " warnings, "
        << engine::Log::Count(engine::LogType::Error) + engine::Log::Count(engine::LogType::Exception)
        << " errors\n";
}

}  // namespace sim
