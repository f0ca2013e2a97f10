#pragma once
// The engine log: information, warning, error and exception lines.
//
// Every line goes to the registered listeners (the crash reporter, the framework logger,
// tests) and to the sinks: standard error (on by default) and an optional file. Each line of
// the file starts with the game time and frame it was written at:
//
//     [12.350 s, frame 741] [info] Preferences: changes are written to 'prefs.db' again
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogType : std::uint8_t { Info, Warning, Error, Exception };

const char* LogTypeName(LogType type);

struct LogMessage {
    LogType type;
    std::string text;
    std::string stackTrace;  // filled for exceptions; empty otherwise
};

class Log {
public:
    using Listener = std::function<void(const LogMessage&)>;
    using ListenerId = std::uint64_t;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Exception(std::string_view text, std::string_view stackTrace);
    static void Write(LogType type, std::string_view text, std::string_view stackTrace = {});

    // Listeners are called synchronously on the thread that logs, in subscription order.
    static ListenerId AddListener(Listener listener);
    static void RemoveListener(ListenerId id);

    // Sinks. The file sink appends; an empty path closes it. Standard error shows lines of
    // `minimum` and above (everything by default).
    static void SetStderrEnabled(bool enabled);
    static void SetStderrMinimum(LogType minimum);
    static bool SetFile(const std::string& path);

    // The game clock the file's lines carry, set by the frame loop's owner at the start of each
    // frame. Lines may come from other threads, so the log keeps its own copy.
    static void SetGameClock(double gameTime, std::uint64_t frame);

    // Counts since start (or the last ResetCounts), for summaries and soak checks.
    static std::uint64_t Count(LogType type);
    static void ResetCounts();
};

}  // namespace engine
