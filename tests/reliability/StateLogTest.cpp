// The runner's --state-log, which the crash-consistency run reads to know what each frame
// committed.
#include <nlohmann/json.hpp>

#include "ClassState.h"
#include "SimOptions.h"
#include "SimProcess.h"
#include "StateLog.h"
#include "TempFolder.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "player/PlayerController.h"

namespace reliability {
namespace {

using nlohmann::json;

// Adds nothing to SimFolder; it only gives the test below a suite name of its own.
class StateLogRun : public SimFolder {};

// Replays the log line by line, rebuilding the full state after each change, then compares the
// last rebuilt state with what a separate process lists from the store.
TEST_F(StateLogRun, EveryLoggedStateIsCommittedAndTheLastIsWhatTheStoreHolds) {
    fs::path log = dir_ / "state.jsonl";
    // Ads on, so impressions are tracked and saved in the middle of frames too.
    std::string run = Isolated("run") +
                      " --offers accept --rewarded complete --consent granted --remote-config " +
                      MANSION_TEST_CONTENT_DIR + "/config/remote/default.json";
    ASSERT_EQ(RunSim("--bot --seconds 300 " + run + " --state-log " + log.string()), 0);

    std::vector<json> states;
    std::istringstream lines(ReadFile(log));
    std::string line;
    std::uint64_t lastFrame = 0;
    // The log must alternate between a state line and its commit line. This flag is true from the
    // one to the other, so two states in a row or a stray commit fail at once.
    bool awaitingCommit = false;
    while (std::getline(lines, line)) {
        json j = json::parse(line);
        if (j.contains("committed")) {
            ASSERT_TRUE(awaitingCommit) << "a commit line without its state: " << line;
            EXPECT_EQ(j["frame"], states.back()["frame"]);
            awaitingCommit = false;
            continue;
        }
        ASSERT_FALSE(awaitingCommit) << "a state line before the previous one was committed: " << line;
        // A save in the middle of a frame logs that frame's number before the frame's own line.
        if (!states.empty()) {
            EXPECT_GE(j["frame"].get<std::uint64_t>(), lastFrame);
        }
        lastFrame = j["frame"].get<std::uint64_t>();
        // There is nothing earlier to carry over from, so the first line must name every part of
        // the state itself.
        if (states.empty()) {
            for (const char* key : {"prefs", "money", "income", "levels", "tiles", "vips"})
                EXPECT_TRUE(j.contains(key)) << "the first line lacks \"" << key << "\": " << line;
            states.push_back(j);
        } else {
            // A line holds what changed; the rest carries over from the line before.
            json whole = states.back();
            // The loading mark belongs to its own line only; left in, it would carry over to later
            // states. The update puts it back if the new line has it, and replaces whole top-level
            // values without merging inside them.
            whole.erase("loading");
            whole.update(j);
            json a = states.back(), b = whole;
            // Frame, time and save can differ when nothing else did, so they are left out of the
            // comparison. Money 10 at frame 7 followed by money 10 at frame 9, all else equal,
            // would fail here.
            for (json* s : {&a, &b}) {
                s->erase("frame");
                s->erase("time");
                s->erase("save");
            }
            EXPECT_NE(a, b) << "an unchanged state was logged again at frame " << lastFrame;
            states.push_back(whole);
        }
        awaitingCommit = true;
    }
    ASSERT_GE(states.size(), 2u) << "a five-minute bot run logs more than its first frame";
    EXPECT_FALSE(awaitingCommit) << "a finished run leaves its last state uncommitted";

    fs::path listed = dir_ / "prefs.txt";
    ASSERT_EQ(RunSim("prefs list --prefs " + (dir_ / "run" / "prefs.db").string(), listed), 0);
    const json& last = states.back();
    // The logged value has to be the hash of the very text that the prefs list command prints, so
    // any change to that listing's format changes what must be hashed.
    EXPECT_EQ(last["prefs"], sim::StateLog::Hash(ReadFile(listed)));
    // The newline at the end matters: without it a logged 50 would also match a stored 500.
    EXPECT_NE(ReadFile(listed).find("Money\tint\t" + std::to_string(last["money"].get<int>()) + "\n"),
              std::string::npos)
        << "the logged cash is not the stored cash";
    EXPECT_FALSE(last["levels"].empty()) << "the level's upgradeable objects are missing from the state";
    EXPECT_NE(ReadFile(log).find("\"save\":true"), std::string::npos)
        << "no save in the middle of a frame was logged";
}

// The avatar of the next scene is often made where the old one was freed: the frame that
// swaps them is still the loading one.
TEST(StateLogLoading, TheFrameThatBringsANewAvatarIsMarkedLoadingWhereverItIsMade) {
    engine::Engine::Get().Reset();
    host::ResetClassState();
    test_support::TempFolder folder;
    engine::MemoryPreferenceStore store;
    engine::PlayerPrefs::SetStore(&store);
    std::string error;
    {
        // The inner scope ends the log before its file is read back and while the store it was
        // opened with still exists.
        sim::StateLog log;
        ASSERT_TRUE(log.Open((folder / "state.jsonl").string(), store, error)) << error;
        std::uint64_t frame = 0;
        // Plays one runner frame by hand. The callback runs after the engine's tick and before the
        // commit, so its changes belong to this frame, and the two log calls must enclose
        // EndFrame.
        auto tick = [&](const std::function<void()>& during) {
            log.FrameStart(++frame);
            engine::Engine::Get().Tick(1.0 / 60);
            if (during) during();
            log.BeforeCommit();
            engine::PlayerPrefs::EndFrame();
            log.AfterCommit();
        };
        // Made before the first tick, so the first logged frame already has its avatar and must
        // not count as loading.
        engine::GameObject::Create("Player")->AddComponent<game::PlayerController>();
        tick(nullptr);
        tick([] {
            // What a scene load does at the end of the frame: the old avatar goes, a new one wakes.
            engine::Engine::Get().DestroyImmediate(&game::PlayerController::Instance->gameObject());
            engine::GameObject::Create("Player")->AddComponent<game::PlayerController>();
        });
        // Changes the state so that the third frame has something to log, now without a new
        // avatar.
        tick([] { game::PlayerController::Instance->SetMoney(5); });
    }
    std::vector<json> lines;
    std::istringstream text(ReadFile(folder / "state.jsonl"));
    // Commit lines are skipped, which leaves one state line for each of the three frames.
    for (std::string line; std::getline(text, line);)
        if (json j = json::parse(line); !j.contains("committed")) lines.push_back(j);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FALSE(lines[0].contains("loading"));
    EXPECT_EQ(lines[1].value("loading", false), true) << lines[1].dump();
    EXPECT_FALSE(lines[2].contains("loading"));
    engine::Engine::Get().Reset();
    host::ResetClassState();
    // The store is a local variable, so the preferences must let go of it before the test returns;
    // the engine and class state are reset first, while it is still in place.
    engine::PlayerPrefs::SetStore(nullptr);
}

// Covers a missing value, a path handed back as given, and a run whose log can't be opened. That
// run must end with status 2; RunSim gives -1 for a process that didn't exit normally, so a crash
// can't pass for it.
TEST(StateLogOption, NeedsAFileThatCanBeWritten) {
    std::string error;
    EXPECT_FALSE(sim::ParseSimOptions({"--state-log"}, error).has_value());
    EXPECT_NE(error.find("--state-log needs a value"), std::string::npos) << error;
    auto parsed = sim::ParseSimOptions({"--state-log", "/tmp/s.jsonl"}, error);
    ASSERT_TRUE(parsed.has_value()) << error;
    EXPECT_EQ(parsed->stateLog, "/tmp/s.jsonl");
    EXPECT_EQ(
        RunSim("--frames 1 --quiet --content " MANSION_TEST_CONTENT_DIR " --state-log /no/such/dir/s.jsonl"),
        2);
}

}  // namespace
}  // namespace reliability
