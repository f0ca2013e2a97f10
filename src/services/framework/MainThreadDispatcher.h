#pragma once
// The framework's way onto the main thread, over the engine's queue. A posted call that throws
// is reported under "Talvik.Threading" and the exception travels on to the engine, which logs
// it as an exception (the crash reports are made from those lines).
#include <functional>

namespace Talvik::Threading {

class MainThreadDispatcher {
public:
    // Any thread. Runs at a later frame start.
    static void Post(std::function<void()> fn);
    // Any thread. See engine::MainThread::PostDelayed for when the delay starts counting.
    static void PostDelayed(double realSeconds, std::function<void()> fn);
    // Runs `fn` now on the main thread, else posts it.
    static void RunOnMainThread(std::function<void()> fn);
    static bool IsMainThread();

private:
    static std::function<void()> Guarded(const char* operation, std::function<void()> fn);
};

}  // namespace Talvik::Threading
