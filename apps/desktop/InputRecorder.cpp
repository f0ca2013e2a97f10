/*
 * Collects stick changes and button clicks as timed JSON objects and writes them to a file as one
 * array. Entries stay in memory, and each write puts out the whole recording, so the file is a
 * complete script after every successful write. MaybeFlush is meant to be called often and writes
 * only when something is new, and Close writes one last time.
 */
#include "InputRecorder.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace desktop {
namespace {

// Four decimals keep the file short; sticks do not resolve finer.
double Round(double v, double step) {
    return std::round(v / step) * step;
}

}  // namespace

InputRecorder::~InputRecorder() {
    std::string error;
    // A destructor cannot hand back an error, so a failed last write goes to the log.
    if (isOpen() && !Close(error)) engine::Log::Error(error);
}

bool InputRecorder::Open(std::string path, std::string& error) {
    path_ = std::move(path);
    entries_.clear();
    haveLast_ = false;
    // Writing the empty array at once reveals an unwritable path at the start instead of after the
    // session.
    if (!Write(error)) {
        path_.clear();
        return false;
    }
    return true;
}

void InputRecorder::Joystick(double t, engine::Vec2 value) {
    if (!isOpen()) return;
    // Compared with the last value kept, not the last one seen, so slow drift still gets through:
    // after 0.5, 0.5006 is skipped but 0.5012 is recorded.
    if (haveLast_ && std::fabs(value.x - last_.x) < 1e-3f && std::fabs(value.y - last_.y) < 1e-3f) return;
    // A recording starts from a released stick, as a replay does.
    if (!haveLast_ && value.Length() < 1e-3f) {
        haveLast_ = true;
        last_ = value;
        return;
    }
    haveLast_ = true;
    last_ = value;
    nlohmann::json e = {{"t", Round(t, 1e-4)}, {"x", Round(value.x, 1e-4)}, {"y", Round(value.y, 1e-4)}};
    entries_.push_back(e.dump());
    dirty_ = true;
}

void InputRecorder::Click(double t, const std::string& buttonPath) {
    if (!isOpen()) return;
    nlohmann::json e = {{"t", Round(t, 1e-4)}, {"click", buttonPath}};
    entries_.push_back(e.dump());
    dirty_ = true;
}

void InputRecorder::MaybeFlush() {
    if (!isOpen() || !dirty_) return;
    auto now = std::chrono::steady_clock::now();
    // The entries stay marked as unsaved, so a later call writes them.
    if (now - lastWrite_ < std::chrono::seconds(1)) return;
    std::string error;
    if (!Write(error)) engine::Log::Error(error);
}

bool InputRecorder::Close(std::string& error) {
    if (!isOpen()) return true;
    bool ok = Write(error);
    path_.clear();
    return ok;
}

std::string InputRecorder::Text() const {
    std::string out = "[\n";
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        out += "  " + entries_[i];
        // JSON allows no comma after the last entry.
        out += i + 1 < entries_.size() ? ",\n" : "\n";
    }
    out += "]\n";
    return out;
}

bool InputRecorder::Write(std::string& error) {
    namespace fs = std::filesystem;
    // Stamped before the attempt, so MaybeFlush also waits a second after a failed write instead
    // of retrying and logging on each call.
    lastWrite_ = std::chrono::steady_clock::now();
    // Writing beside the target and renaming over it keeps the previous recording whole if a write
    // breaks off halfway.
    std::string temporary = path_ + ".part";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << Text();
        if (!out.flush()) {
            error = "cannot write the input recording " + path_;
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temporary, path_, ec);
    if (ec) {
        error = "cannot write the input recording " + path_ + ": " + ec.message();
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace desktop
