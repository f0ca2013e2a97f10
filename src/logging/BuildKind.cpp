/*
 * Holds the process-wide build kind, starting from the compiled default. Relaxed atomics keep each
 * access whole but do not order other data around it.
 */
#include "logging/BuildKind.h"

#include <atomic>

namespace Talvik {
namespace {

#ifdef NDEBUG
constexpr BuildKind kCompiledKind = BuildKind::Release;
#else
constexpr BuildKind kCompiledKind = BuildKind::Development;
#endif

std::atomic<BuildKind> currentKind{kCompiledKind};

}  // namespace

BuildKind CurrentBuildKind() { return currentKind.load(std::memory_order_relaxed); }
void SetCurrentBuildKind(BuildKind kind) { currentKind.store(kind, std::memory_order_relaxed); }

}  // namespace Talvik
