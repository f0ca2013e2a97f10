/*
 * Wraps posted functions in a logging guard on their way to the engine's main-thread queue and
 * drops empty ones. RunOnMainThread skips both the queue and the guard when it is already on the
 * main thread.
 */
#include "services/framework/MainThreadDispatcher.h"

#include <exception>
#include <string>

#include "engine/platform/MainThread.h"
#include "logging/Log.h"

namespace Talvik::Threading {

// `operation` is kept as a bare pointer, so it must outlive the queued call; the callers here pass
// string literals.
std::function<void()> MainThreadDispatcher::Guarded(const char* operation, std::function<void()> fn) {
    return [operation, fn = std::move(fn)] {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Error([&] {
                return std::string("MainThreadDispatcher :: ") + operation +
                       " :: a posted call threw: " + e.what();
            });
            throw;
        } catch (...) {
            Log::Error([&] {
                return std::string("MainThreadDispatcher :: ") + operation +
                       " :: a posted call threw a non-standard exception";
            });
            throw;
        }
    };
}

void MainThreadDispatcher::Post(std::function<void()> fn) {
    if (!fn) return;
    engine::MainThread::Post(Guarded("Post", std::move(fn)));
}

void MainThreadDispatcher::PostDelayed(double realSeconds, std::function<void()> fn) {
    if (!fn) return;
    engine::MainThread::PostDelayed(realSeconds, Guarded("PostDelayed", std::move(fn)));
}

void MainThreadDispatcher::RunOnMainThread(std::function<void()> fn) {
    if (!fn) return;
    // An exception from the direct call goes straight to the caller, without the guard's log line.
    if (IsMainThread())
        fn();
    else
        Post(std::move(fn));
}

bool MainThreadDispatcher::IsMainThread() {
    return engine::MainThread::IsMainThread();
}

}  // namespace Talvik::Threading
