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
#include "engine/scene/Content.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameTypes.h"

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
    namespace fs = std::filesystem;
    if (!options_.logFile.empty() && !engine::Log::SetFile(options_.logFile)) {
        error = "cannot write the log file " + options_.logFile;
        return false;
    }
    if (!options_.contentDir.empty()) {
        if (!fs::is_directory(options_.contentDir)) {
            error = "the content folder " + options_.contentDir + " does not exist";
            return false;
        }
        engine::Content::SetRoot(options_.contentDir);
    } else if (auto found = engine::Content::Locate(fs::read_symlink("/proc/self/exe"))) {
        engine::Content::SetRoot(*found);
    } else {
        error = "cannot find the game's content folder (pass --content DIR)";
        return false;
    }

    engine::Engine& e = engine::Engine::Get();
    e.Reset();
    engine::Random::Seed(options_.seed);
    engine::Application::gravity = engine::Application::kDefaultGravity;

    store_ = std::make_unique<engine::SqlitePreferenceStore>();
    std::string prefsPath = options_.prefsPath.empty() ? engine::DefaultPreferencePath() : options_.prefsPath;
    if (!store_->Open(prefsPath)) {
        error = "cannot open the preference store " + prefsPath;
        return false;
    }
    engine::PlayerPrefs::SetStore(store_.get());

    game::RegisterAllTypes();
    engine::SceneLoader::Install();
    e.AddSystem(engine::Phase::FrameEnd, "preferences", [] { engine::PlayerPrefs::EndFrame(); });

    if (!e.LoadSceneNow(options_.scene, error)) return false;
    return true;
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
