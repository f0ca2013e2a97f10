#pragma once
// Display metrics set by the host (the window size on the desktop, a phone in the runner).
#include "engine/platform/IDisplay.h"

namespace engine {

class SimulatedDisplay final : public IDisplay {
public:
    std::optional<DisplayMetrics> Query() const override {
        if (failing_) return std::nullopt;
        return metrics_;
    }
    void Set(const DisplayMetrics& metrics) { metrics_ = metrics; }
    // The window was resized; densities stay.
    void SetSize(int widthPixels, int heightPixels) {
        metrics_.widthPixels = widthPixels;
        metrics_.heightPixels = heightPixels;
    }
    void SetFailing(bool failing) { failing_ = failing; }

private:
    DisplayMetrics metrics_;
    bool failing_ = false;
};

}  // namespace engine
