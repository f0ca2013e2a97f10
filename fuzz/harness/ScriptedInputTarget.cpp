// The runner's --input script: a JSON list of timed joystick positions and button taps.
#include "FuzzHarness.h"
#include "ScriptedInput.h"

namespace fuzz {
namespace {

bool CheckScriptedInput(std::string_view input, std::string& problem) {
    std::string error;
    auto script = sim::ScriptedInput::FromText(input, "input.json", error);
    if (!script) {
        if (error.empty()) {
            problem = "the script was refused without a message";
            return false;
        }
        return true;
    }
    // Accepted entries are in time order, as the player relies on.
    double previous = 0;
    for (const sim::InputEntry& e : script->entries()) {
        if (!(e.t >= previous)) {
            problem = "an accepted script plays an entry at " + std::to_string(e.t) + " after one at " +
                      std::to_string(previous);
            return false;
        }
        previous = e.t;
    }
    // Played into an empty scene, taps name buttons that are not there: warnings, nothing else.
    RegisterTypesOnce();
    ResetEngine();
    script->BeforeFrame(previous + 1);
    if (script->played() != script->entries().size()) {
        problem = "only " + std::to_string(script->played()) + " of " + std::to_string(script->entries().size()) +
                  " entries played once their times had passed";
        return false;
    }
    return true;
}

}  // namespace

Target ScriptedInputTarget() { return {"scripted_input", CheckScriptedInput}; }

}  // namespace fuzz
