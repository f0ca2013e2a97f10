/*
 * Turns pause reports into events on each change of state; paused_ is updated before the event
 * goes out, so a listener that asks IsPaused() gets the new state.
 */
#include "services/framework/ApplicationActivity.h"

#include "logging/Log.h"

namespace Talvik::Activity {

void ApplicationActivity::OnApplicationPause(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
        Log::Info("ApplicationActivity :: OnApplicationPause :: the application went to the background");
        Paused.Invoke();
    } else {
        Log::Info("ApplicationActivity :: OnApplicationPause :: the application is back in the foreground");
        Resumed.Invoke();
    }
}

}  // namespace Talvik::Activity
