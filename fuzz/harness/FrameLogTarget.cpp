// The preference store's frame log (<store>-redo), as a killed or damaged run can leave it.
#include "FuzzHarness.h"
#include "engine/prefs/RedoLog.h"

namespace fuzz {
namespace {

// Floats by their bits: NaN read back must be the NaN written.
bool SameChanges(const engine::PreferenceChanges& a, const engine::PreferenceChanges& b) {
    if (a.clearedAll != b.clearedAll || a.changes.size() != b.changes.size()) return false;
    for (auto i = a.changes.begin(), j = b.changes.begin(); i != a.changes.end(); ++i, ++j) {
        if (i->first != j->first || i->second.has_value() != j->second.has_value()) return false;
        if (i->second &&
            (i->second->index() != j->second->index() ||
             engine::FormatPreferenceValue(*i->second) != engine::FormatPreferenceValue(*j->second)))
            return false;
    }
    return true;
}

bool CheckFrameLog(std::string_view input, std::string& problem) {
    engine::PreferenceChanges read;
    const int records = engine::RedoLog::Parse(input, read);
    if (records < 0 || (records > 0 && input.size() < engine::RedoLog::kHeaderSize)) {
        problem = "read " + std::to_string(records) + " records";
        return false;
    }
    // What was read, logged as one frame, must read back the same.
    engine::PreferenceChanges again;
    const std::string image = engine::RedoLog::Image(7, {read});
    if (engine::RedoLog::Parse(image, again) != 1 || !SameChanges(read, again)) {
        problem = "the changes read, logged again as one frame, do not read back the same";
        return false;
    }
    // A log cut anywhere holds a prefix of its frames, never more.
    engine::PreferenceChanges cut;
    if (engine::RedoLog::Parse(input.substr(0, input.size() / 2), cut) > records) {
        problem = "half of the log holds more frames than all of it";
        return false;
    }
    return true;
}

}  // namespace

Target FrameLogTarget() {
    return {"frame_log", CheckFrameLog};
}

}  // namespace fuzz
