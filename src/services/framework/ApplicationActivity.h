#pragma once
// The application's activity as the framework sees it: in the foreground or in the background.
// The host component that receives the engine's pause hook (the SDK facade) reports each pause
// state here; every change is logged under "Talvik.Activity" and announced once.
#include "engine/core/Event.h"

namespace Talvik::Activity {

class ApplicationActivity {
public:
    // Repeated reports of the same state change nothing.
    void OnApplicationPause(bool paused);
    bool IsPaused() const { return paused_; }

    engine::Event<> Paused;
    // Back in the foreground after a pause.
    engine::Event<> Resumed;

private:
    bool paused_ = false;
};

}  // namespace Talvik::Activity
