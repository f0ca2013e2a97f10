#pragma once
// The screen's size and density.
#include <optional>

namespace engine {

struct DisplayMetrics {
    int widthPixels = 1080;
    int heightPixels = 1920;
    float densityDpi = 420;  // the density bucket [dots per inch]
    float xdpi = 420;        // exact physical densities [dots per inch]
    float ydpi = 420;
    float density = 2.625f;  // scale of a density-independent pixel (densityDpi / 160)
    bool operator==(const DisplayMetrics&) const = default;
};

class IDisplay {
public:
    virtual ~IDisplay() = default;
    // Empty when the device does not answer.
    virtual std::optional<DisplayMetrics> Query() const = 0;
};

}  // namespace engine
