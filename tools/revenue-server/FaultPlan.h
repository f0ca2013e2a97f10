#pragma once
// Trouble the revenue server can be told to make, so the game's sender can be tested against
// a server that fails the way real ones do.
//
// Scripted faults (the next N requests) come first; after them each request meets a fault with
// probability `rate`, drawn from `kinds`. Thread-safe: the server's worker threads share one plan.
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace revenue {

enum class FaultKind : std::uint8_t {
    None,
    ServerError,  // 500, the record is not stored
    ErrorStatus,  // 200 with {"status":"error"}, the record is not stored
    Garbage,      // 200 with a body that is not JSON, the record is not stored
    Delay,        // the answer comes `delayMs` late; the record is stored
    Drop,         // the connection closes before the answer's body; the record is not stored
    Reject,       // 400 as for a malformed record; the record is not stored
};

// "500", "error-status", "garbage", "delay", "drop", "reject"; nullopt for anything else.
std::optional<FaultKind> ParseFaultKind(std::string_view name);
const char* FaultKindName(FaultKind kind);

class FaultPlan {
public:
    explicit FaultPlan(std::uint64_t seed = 1) : random_(seed) {}

    // Probability in [0, 1]; out-of-range values are clamped.
    void SetRate(double rate, std::vector<FaultKind> kinds);
    void SetDelayMs(int delayMs);
    int delayMs() const;
    // The next `count` requests meet `kind`, before any random fault.
    void Script(FaultKind kind, int count = 1);
    void Clear();

    // The fault for one request.
    FaultKind Next();

private:
    mutable std::mutex mutex_;
    double rate_ = 0;
    std::vector<FaultKind> kinds_;
    int delayMs_ = 2000;
    std::deque<FaultKind> scripted_;
    std::mt19937_64 random_;
};

}  // namespace revenue
