#pragma once
// The queue through which other threads, native plugins and simulated devices reach the game.
//
// Everything posted runs on the main thread at FrameStart of a later frame (the platform's
// frame system drains the queue; see Platform::Install). Work posted while the queue drains
// waits for the next frame, so an answer never arrives inside the call that asked for it.
#include <cstddef>
#include <functional>
#include <string>

namespace engine {

class MainThread {
public:
    // Any thread.
    static void Post(std::function<void()> fn);
    // Runs at the first frame start once `realSeconds` of the real clock have passed. From the
    // main thread the delay counts from now; from another thread it counts from the next frame
    // start (other threads cannot read the clock safely).
    static void PostDelayed(double realSeconds, std::function<void()> fn);

    // Any thread. Delivered at the next drain to every component of the active object named
    // `objectName` (a name or a "Root/Child" path) whose class registered a method `methodName`
    // taking one string; a class with only a parameterless method of that name gets that one.
    // Disabled components receive it too; inactive objects do not. A missing object or method
    // is a warning line.
    static void SendMessage(std::string objectName, std::string methodName, std::string argument);

    // Runs what is due; called once per frame by the platform's FrameStart system. A posted
    // function that throws is logged as an exception and the rest still run.
    static void Drain();
    static void Clear();
    static std::size_t PendingCount();

    // The thread that installed the platform (or first drained the queue).
    static void BindToCurrentThread();
    static bool IsMainThread();
};

}  // namespace engine
