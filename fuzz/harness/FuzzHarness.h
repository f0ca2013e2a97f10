#pragma once
// The parsers of outside input, each wrapped as a check of one input: what a libFuzzer target
// runs per input and what the regression test replays for every kept input.
//
// A check must survive any bytes. It answers false (with `problem`) when the parser broke one
// of its own promises (a round trip that changes the value, two readers that disagree, a
// half-loaded file); crashes, sanitizer reports and uncaught exceptions are failures too.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

struct Target {
    std::string_view name;  // also the corpus folder: fuzz/corpus/<name>/
    bool (*check)(std::string_view input, std::string& problem);
};

// Every target.
std::span<const Target> Targets();
const Target* FindTarget(std::string_view name);

// A private copy of the game's content folder for this process, made on first use; targets
// that read files by name write their input into it.
const std::filesystem::path& ContentCopy();

// Splits "first line\nrest": the line without its "\n" (and "\r"), then the rest. Inputs that
// carry several values put the short ones on leading lines so kept inputs stay readable.
std::string_view TakeLine(std::string_view& input);

// The engine in the state the runner starts it in: empty, platform devices in memory, a fresh
// in-memory preference store, the log quiet. Every check starts from here, so an input replays
// the same way in the fuzzer and in the regression test.
void ResetEngine();
// Registers every component class once (scenes and templates name them).
void RegisterTypesOnce();

// Targets (one file each).
Target SceneTarget();
Target TemplateTarget();
Target AssetTarget();
Target PropertyListTarget();
Target RemoteConfigTarget();
Target ImpressionQueueTarget();
Target SavedPositionTarget();
Target RevenueHandlerTarget();
Target ScriptedInputTarget();
Target FrameLogTarget();
Target JsonTarget();

}  // namespace fuzz
