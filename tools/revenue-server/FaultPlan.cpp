/*
 * Decides, one request at a time, which fault a server should act out, and maps faults to and from
 * their text names. Next uses up the scripted queue first and otherwise makes a random draw from
 * what the setters left. Each FaultPlan method here holds the one mutex throughout, so a draw sees
 * a rate and a kind list that were set together.
 */
#include "FaultPlan.h"

#include <algorithm>

namespace revenue {

std::optional<FaultKind> ParseFaultKind(std::string_view name) {
    // None is left out, so the text "none" gives nullopt like an unknown name.
    for (FaultKind k : {FaultKind::ServerError, FaultKind::ErrorStatus, FaultKind::Garbage, FaultKind::Delay,
                        FaultKind::Drop, FaultKind::Reject})
        if (name == FaultKindName(k)) return k;
    return std::nullopt;
}

const char* FaultKindName(FaultKind kind) {
    switch (kind) {
        case FaultKind::None:
            return "none";
        case FaultKind::ServerError:
            return "500";
        case FaultKind::ErrorStatus:
            return "error-status";
        case FaultKind::Garbage:
            return "garbage";
        case FaultKind::Delay:
            return "delay";
        case FaultKind::Drop:
            return "drop";
        case FaultKind::Reject:
            return "reject";
    }
    return "none";
}

void FaultPlan::SetRate(double rate, std::vector<FaultKind> kinds) {
    std::lock_guard lock(mutex_);
    rate_ = std::clamp(rate, 0.0, 1.0);
    // With None gone, a draw that meets the rate gives a real fault; an emptied list makes Next
    // return None.
    std::erase(kinds, FaultKind::None);
    kinds_ = std::move(kinds);
}

void FaultPlan::SetDelayMs(int delayMs) {
    std::lock_guard lock(mutex_);
    delayMs_ = std::max(0, delayMs);
}

int FaultPlan::delayMs() const {
    std::lock_guard lock(mutex_);
    return delayMs_;
}

void FaultPlan::Script(FaultKind kind, int count) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < count; ++i) scripted_.push_back(kind);
}

void FaultPlan::Clear() {
    std::lock_guard lock(mutex_);
    // The delay and the generator's state survive a Clear.
    rate_ = 0;
    kinds_.clear();
    scripted_.clear();
}

FaultKind FaultPlan::Next() {
    std::lock_guard lock(mutex_);
    if (!scripted_.empty()) {
        FaultKind k = scripted_.front();
        scripted_.pop_front();
        return k;
    }
    if (rate_ <= 0 || kinds_.empty()) return FaultKind::None;
    // The draw lies in [0, 1), so a rate of 1 hits each time.
    if (std::uniform_real_distribution<double>(0.0, 1.0)(random_) >= rate_) return FaultKind::None;
    return kinds_[std::uniform_int_distribution<std::size_t>(0, kinds_.size() - 1)(random_)];
}

}  // namespace revenue
