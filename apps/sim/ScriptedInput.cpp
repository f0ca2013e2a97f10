/*
 * Reads a timed list of joystick positions and button clicks and plays it back frame by frame.
 * Load, FromText and Parse form a chain from file to text to JSON to checked entries, each handing
 * its result to the next and stopping at the first error. BeforeFrame then walks the entries with
 * a cursor that moves forward only, which works because Parse refuses times that go backwards. The
 * held joystick position outlives the entry that set it and is passed to the finger on each frame.
 */
#include "ScriptedInput.h"

#include "engine/core/FileRead.h"

#include "engine/core/FieldJson.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"

namespace sim {

namespace {

bool Number(const nlohmann::json& entry, const char* key, const std::string& where, double& out,
            std::string& error) {
    // `out` is written on success only, and an absent key and an unusable value get different
    // messages. Whole numbers pass too, so 1 is read as 1.0.
    auto it = entry.find(key);
    if (it == entry.end()) {
        error = where + ": missing \"" + key + "\"";
        return false;
    }
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        error = where + "." + key + ": expected a number, got " + it->dump();
        return false;
    }
    out = it->get<double>();
    return true;
}

}  // namespace

std::optional<ScriptedInput> ScriptedInput::Load(const std::string& file, std::string& error) {
    std::string text;
    if (!engine::ReadRegularFile(file, engine::kMaxScriptFileBytes, text, error)) {
        // Puts a prefix before the reason ReadRegularFile left in `error`.
        error = "the input file " + error;
        return std::nullopt;
    }
    return FromText(text, file, error);
}

std::optional<ScriptedInput> ScriptedInput::FromText(std::string_view text, const std::string& where,
                                                     std::string& error) {
    // Checked on the raw text, before a tree exists: later steps such as dump() recurse once per
    // level, so depth has to be bounded first.
    if (engine::JsonNestingExceeds(text)) {
        error = where + ": nested deeper than 128 levels";
        return std::nullopt;
    }
    // The last argument turns exceptions off; malformed text comes back as a discarded value
    // instead.
    nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) {
        error = where + ": not valid JSON";
        return std::nullopt;
    }
    return Parse(json, where, error);
}

std::optional<ScriptedInput> ScriptedInput::Parse(const nlohmann::json& json, const std::string& where,
                                                  std::string& error) {
    // An empty list is accepted and gives a script that plays nothing.
    if (!json.is_array()) {
        error = where + ": expected a list of input entries";
        return std::nullopt;
    }
    ScriptedInput input;
    double previous = 0;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const nlohmann::json& e = json[i];
        // Grows into the full position of an error, such as "moves.json: [2].t" for the third
        // entry's time.
        std::string at = where + ": [" + std::to_string(i) + "]";
        if (!e.is_object()) {
            error = at + ": expected an object with \"t\" and either \"x\" and \"y\" or \"click\"";
            return std::nullopt;
        }
        // Unknown keys are refused, so a misspelt one is reported by name and not silently
        // ignored.
        for (const auto& [key, value] : e.items())
            if (key != "t" && key != "x" && key != "y" && key != "click") {
                error = at;
                error.append(": unknown key \"").append(key).append("\" (expected t, x, y or click)");
                return std::nullopt;
            }
        InputEntry entry;
        if (!Number(e, "t", at, entry.t, error)) return std::nullopt;
        if (entry.t < 0) {
            error = at + ".t: expected seconds >= 0, got " + e["t"].dump();
            return std::nullopt;
        }
        // Equal times are allowed, so a joystick move and a click can share a frame. BeforeFrame
        // stops at the first entry not yet due and would hold back earlier ones behind it if this
        // order were broken.
        if (entry.t < previous) {
            error = at + ".t: " + e["t"].dump() + " comes before the previous entry's time";
            return std::nullopt;
        }
        previous = entry.t;
        // One of the two is enough to count as a joystick entry; with "x" alone, the Number call
        // for "y" then reports what is missing.
        bool hasStick = e.contains("x") || e.contains("y");
        if (e.contains("click")) {
            if (hasStick) {
                error = at + ": an entry is either a joystick position (x, y) or a click, not both";
                return std::nullopt;
            }
            const nlohmann::json& c = e["click"];
            if (!c.is_string() || c.get<std::string>().empty()) {
                error = at + ".click: expected the path of a button object, got " + c.dump();
                return std::nullopt;
            }
            entry.isClick = true;
            entry.click = c.get<std::string>();
        } else {
            double x = 0, y = 0;
            if (!hasStick) {
                error = at + ": expected \"x\" and \"y\" (a joystick position) or \"click\"";
                return std::nullopt;
            }
            if (!Number(e, "x", at, x, error) || !Number(e, "y", at, y, error)) return std::nullopt;
            entry.stick = {static_cast<float>(x), static_cast<float>(y)};
        }
        input.entries_.push_back(std::move(entry));
    }
    return input;
}

void ScriptedInput::BeforeFrame(double frameTime) {
    // A little slack, so an entry at t = 0.5 plays on the frame at 0.5 s despite float sums.
    while (next_ < entries_.size() && entries_[next_].t <= frameTime + 1e-9) {
        // The cursor moves on before the entry is played, so a click that fails is not tried again
        // and still counts in played().
        const InputEntry& e = entries_[next_++];
        if (!e.isClick) {
            // Only stored here; when several positions are due in one frame, the finger gets the
            // last of them after the loop.
            stick_ = e.stick;
            continue;
        }
        // Looked up at the moment of the click, so a script may name a button that appears only
        // later in the run. A button that is absent or refuses the click gives a warning and the
        // run goes on.
        engine::GameObject* target = engine::Engine::Get().Find(e.click);
        engine::Button* button = target != nullptr ? target->GetComponent<engine::Button>() : nullptr;
        std::string when = "input at t=" + std::to_string(e.t) + ": ";
        if (button == nullptr)
            engine::Log::Warning(when + "no active button object '" + e.click + "'");
        else if (!button->Click())
            engine::Log::Warning(when + "the button '" + e.click + "' is not interactable");
    }
    // Every frame: a finger waiting for the interface to clear comes down as soon as it has.
    finger_.Set(stick_);
}

}  // namespace sim
