#include "engine/core/Log.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::pair<Log::ListenerId, Log::Listener>> listeners;
    Log::ListenerId nextId = 1;
    bool stderrEnabled = true;
    std::FILE* file = nullptr;
    std::array<std::atomic<std::uint64_t>, 4> counts{};
};

LogState& State() {
    static LogState state;
    return state;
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
    s.counts[static_cast<std::size_t>(type)].fetch_add(1, std::memory_order_relaxed);
    LogMessage message{type, std::string(text), std::string(stackTrace)};

    std::vector<std::pair<ListenerId, Listener>> listeners;
    {
        std::lock_guard lock(s.mutex);
        const char* name = LogTypeName(type);
        for (std::FILE* out : {s.stderrEnabled ? stderr : nullptr, s.file}) {
            if (out == nullptr) continue;
            std::fprintf(out, "[%s] %.*s\n", name, static_cast<int>(text.size()), text.data());
            if (!stackTrace.empty())
                std::fprintf(out, "%.*s\n", static_cast<int>(stackTrace.size()), stackTrace.data());
        }
        if (s.file != nullptr) std::fflush(s.file);
        if (inListener) return;
        listeners = s.listeners;  // call outside the lock: listeners may subscribe or log
    }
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
