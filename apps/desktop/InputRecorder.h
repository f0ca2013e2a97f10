#pragma once
// Writes a session's input as mansion-sim's --input script, so a desktop session replays
// headless: a JSON list of {"t": seconds, "x": .., "y": ..} joystick entries (each held until
// the next one; written only when the stick changes) and {"t": seconds, "click": "path"}
// presses of a button object. Times are the engine's real clock at the frame the input took
// effect. The file is rewritten (through a temporary file) at most once a second and on Close,
// so a crash loses at most the last second.
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace desktop {

class InputRecorder {
public:
    ~InputRecorder();

    // False with a one-line error when the file cannot be written.
    bool Open(std::string path, std::string& error);
    bool isOpen() const { return !path_.empty(); }

    void Joystick(double t, engine::Vec2 value);
    void Click(double t, const std::string& buttonPath);
    // Writes when there is something new and a second has passed since the last write.
    void MaybeFlush();
    bool Close(std::string& error);

    std::size_t entryCount() const { return entries_.size(); }
    // The file's text as it would be written now.
    std::string Text() const;

private:
    bool Write(std::string& error);

    std::string path_;
    std::vector<std::string> entries_;  // one JSON object each
    engine::Vec2 last_;
    bool haveLast_ = false;
    bool dirty_ = false;
    std::chrono::steady_clock::time_point lastWrite_{};
};

}  // namespace desktop
