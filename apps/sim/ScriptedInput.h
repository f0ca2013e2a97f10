#pragma once
// Scripted input for the headless runner: a JSON list of timed entries,
//
//   [{"t": 0.5, "x": 0, "y": 1},                          the joystick, held until the next one
//    {"t": 2.0, "click": "HUD/GamePlayPanel/SettingsButton"},   a tap on that button
//    {"t": 3.0, "x": 0, "y": 0}]                          released
//
// "t" is seconds since the run began, never decreasing from one entry to the next. An entry is
// played on the first frame whose time has reached it; several due at once play in file order.
// The joystick positions are played through a finger on the on-screen stick (StickFinger).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"
#include "player/StickFinger.h"

namespace sim {

struct InputEntry {
    double t = 0;  // [seconds]
    bool isClick = false;
    engine::Vec2 stick;  // joystick entries
    std::string click;   // the path of a button object
};

class ScriptedInput {
public:
    // A bad file is refused whole, with the file, the entry and what was expected.
    static std::optional<ScriptedInput> Load(const std::string& file, std::string& error);
    // The text of a script; `where` names it in errors.
    static std::optional<ScriptedInput> FromText(std::string_view text, const std::string& where,
                                                 std::string& error);

    // Plays what is due by `frameTime` [seconds since the run began], before that frame runs.
    void BeforeFrame(double frameTime);

    const std::vector<InputEntry>& entries() const { return entries_; }
    std::size_t played() const { return next_; }

private:
    static std::optional<ScriptedInput> Parse(const nlohmann::json& json, const std::string& where,
                                              std::string& error);

    std::vector<InputEntry> entries_;
    std::size_t next_ = 0;
    engine::Vec2 stick_;  // the joystick position being held
    game::StickFinger finger_;
};

}  // namespace sim
