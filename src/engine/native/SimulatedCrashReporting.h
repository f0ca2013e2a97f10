#pragma once
// The native crash-reporting class: log(text) adds a line to the next crash report and
// setCrashlyticsCollectionEnabled(on) switches collection. Lines go to the crash-report file as
// JSON lines ({"time":..,"message":..}) while collection is on; before the player has decided
// they wait in memory (the latest kBufferedLines), and once collection is off they are dropped.
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "engine/native/LineFile.h"

namespace engine {

class NativeClass;

class SimulatedCrashReporting {
public:
    static constexpr std::size_t kBufferedLines = 64;

    explicit SimulatedCrashReporting(std::string reportFile) : file_(std::move(reportFile), true) {}
    std::shared_ptr<NativeClass> MakeClass(const std::shared_ptr<SimulatedCrashReporting>& self);

    void Log(const std::string& text);
    void SetCollectionEnabled(bool enabled);
    std::optional<bool> collectionEnabled() const { return enabled_; }
    std::size_t bufferedLines() const { return buffered_.size(); }
    const std::string& reportFile() const { return file_.path(); }

private:
    LineFile file_;
    std::optional<bool> enabled_;
    std::deque<std::string> buffered_;
};

}  // namespace engine
