/*
 * Sends each log line to standard error, an optional file and the registered listeners. Write does
 * the work for the four named entry points: it counts the line, prints to the sinks under the
 * lock, copies the listener list, releases the lock and then calls the listeners. One process-wide
 * state holds the settings, the sinks and the game clock.
 */
#include "engine/core/Log.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {

// Fields other than counts are touched only with mutex held. counts is indexed by LogType, so a
// new type needs a larger array.
struct LogState {
    std::mutex mutex;
    std::vector<std::pair<Log::ListenerId, Log::Listener>> listeners;
    Log::ListenerId nextId = 1;
    bool stderrEnabled = true;
    LogType stderrMinimum = LogType::Info;
    std::FILE* file = nullptr;
    double gameTime = 0;  // [seconds], as of the frame being run
    std::uint64_t frame = 0;
    std::array<std::atomic<std::uint64_t>, 4> counts{};
};

// Built on the first call, and only once even when threads race, so code running before main can
// log too.
LogState& State() {
    static LogState state;
    return state;
}

// Every line of a many-line text carries the stamp too, so that a line a search finds still
// says when it was written; the lines after the first are indented.
void WriteStamped(std::FILE* out, const char* stamp, const char* name, std::string_view text,
                  std::string_view stackTrace) {
    bool first = true;
    for (std::string_view part : {text, stackTrace}) {
        // An empty text still gets its stamped line with the type name; an empty stack trace adds
        // nothing. Text lines "a" and "b" with trace "t" give three lines, with "b" and "t"
        // indented.
        if (part.empty() && !first) continue;
        while (true) {
            std::size_t end = part.find('\n');
            std::string_view line = part.substr(0, end);
            if (first)
                std::fprintf(out, "%s[%s] %.*s\n", stamp, name, static_cast<int>(line.size()), line.data());
            else
                std::fprintf(out, "%s  %.*s\n", stamp, static_cast<int>(line.size()), line.data());
            first = false;
            if (end == std::string_view::npos) break;
            part.remove_prefix(end + 1);
        }
    }
}

// Listeners may log themselves (a listener that forwards to another sink); a per-thread
// guard keeps such a line from re-entering the listeners forever.
thread_local bool inListener = false;

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Info: return "info";
        case LogType::Warning: return "warning";
        case LogType::Error: return "error";
        case LogType::Exception: return "exception";
    }
    return "info";
}

void Log::Info(std::string_view text) { Write(LogType::Info, text); }
void Log::Warning(std::string_view text) { Write(LogType::Warning, text); }
void Log::Error(std::string_view text) { Write(LogType::Error, text); }
void Log::Exception(std::string_view text, std::string_view stackTrace) {
    Write(LogType::Exception, text, stackTrace);
}

void Log::Write(LogType type, std::string_view text, std::string_view stackTrace) {
    LogState& s = State();
    // Counted before any filtering, so lines hidden from standard error and lines logged by
    // listeners count too.
    s.counts[static_cast<std::size_t>(type)].fetch_add(1, std::memory_order_relaxed);
    LogMessage message{type, std::string(text), std::string(stackTrace)};

    std::vector<std::pair<ListenerId, Listener>> listeners;
    {
        std::lock_guard lock(s.mutex);
        const char* name = LogTypeName(type);
        if (s.stderrEnabled && type >= s.stderrMinimum) {
            std::fprintf(stderr, "[%s] %.*s\n", name, static_cast<int>(text.size()), text.data());
            if (!stackTrace.empty())
                std::fprintf(stderr, "%.*s\n", static_cast<int>(stackTrace.size()), stackTrace.data());
        }
        if (s.file != nullptr) {
            char stamp[64];
            std::snprintf(stamp, sizeof stamp, "[%.3f s, frame %llu] ", s.gameTime,
                          static_cast<unsigned long long>(s.frame));
            WriteStamped(s.file, stamp, name, text, stackTrace);
            // Flushed per line, so a crash right after does not lose it in the stdio buffer.
            std::fflush(s.file);
        }
        // Tested after the sinks, so a line logged by a listener still reaches standard error and
        // the file.
        if (inListener) return;
        listeners = s.listeners;  // call outside the lock: listeners may subscribe or log
    }
    // The mutex is not recursive: a listener that logs would deadlock if it were still held.
    // Subscriptions changed during the loop take effect from the next line.
    inListener = true;
    for (auto& [id, listener] : listeners) listener(message);
    inListener = false;
}

Log::ListenerId Log::AddListener(Listener listener) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    ListenerId id = s.nextId++;
    s.listeners.emplace_back(id, std::move(listener));
    return id;
}

// An unknown id removes nothing, and the remaining listeners keep their order.
void Log::RemoveListener(ListenerId id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.listeners, [id](const auto& entry) { return entry.first == id; });
}

void Log::SetStderrEnabled(bool enabled) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrEnabled = enabled;
}

void Log::SetStderrMinimum(LogType minimum) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrMinimum = minimum;
}

// Both values change under one lock, so a line cannot pair one frame's time with another's number.
void Log::SetGameClock(double gameTime, std::uint64_t frame) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.gameTime = gameTime;
    s.frame = frame;
}

// The old file is closed before the new one is opened, so when fopen fails the result is false and
// file logging is off.
bool Log::SetFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file != nullptr) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

std::uint64_t Log::Count(LogType type) {
    return State().counts[static_cast<std::size_t>(type)].load(std::memory_order_relaxed);
}

void Log::ResetCounts() {
    for (auto& c : State().counts) c.store(0, std::memory_order_relaxed);
}

}  // namespace engine
