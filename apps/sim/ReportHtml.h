#pragma once
// What the runner's HTML pages share: text escaping, the number and clock formats, axes with
// round ticks, the page's style sheet and writing a page out. A page is one self-contained file
// (inline SVG, no scripts), so it can be mailed or attached to a ticket as it is.
#include <cstdint>
#include <string>
#include <vector>

namespace sim::html {

std::string Escape(const std::string& text);
// 1,234,567
std::string Thousands(std::int64_t v);
// m:ss of whole seconds
std::string Clock(double seconds);
// One decimal: the precision of every coordinate on a page.
std::string Num(double v);
// "0.5", "2", "10": a tick value without trailing zeros.
std::string Short(double v);
// A round step for about `ticks` axis divisions of `range`.
double NiceStep(double range, int ticks);

// Where an axis puts a value: linear from 0, or logarithmic from `lo` (smaller values sit on
// its edge). `start` is the pixel of lo, `length` the signed pixels to hi.
struct Axis {
    double lo = 0, hi = 1;
    bool log = false;
    double start = 0, length = 1;

    double At(double v) const;
    // About `count` round steps when linear; 1, 2 and 5 of each decade (only the 1s over a wide
    // range) when logarithmic.
    std::vector<double> Ticks(int count) const;
};

// A value axis for values up to `maxV` over `plotH` pixels below `top`: logarithmic when
// `allowLog` and the values reach 1000, else linear up to a round step above maxV.
Axis ValueAxis(double maxV, bool allowLog, double top, double plotH);

// The horizontal grid with the value labels at the left edge, the time ticks under the plot
// and the "game time [minutes]" caption: what every chart over game time draws first.
std::string TimeChartGrid(const Axis& values, const Axis& minutes, double left, double right, double width,
                          double height, double bottom);

// The page's <head> with the shared style sheet plus `extraStyle`, and the opening <body>.
std::string PageHead(const std::string& title, const std::string& extraStyle = "");

// Writes `text` to `path`; false with "writing the WHAT PATH failed".
bool WriteText(const std::string& path, const std::string& what, const std::string& text, std::string& error);

}  // namespace sim::html
