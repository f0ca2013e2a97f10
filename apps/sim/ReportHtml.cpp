/*
 * Builds the shared pieces of a report page as strings and writes finished text to disk. A chart
 * takes its vertical scale from ValueAxis; Axis::At then maps values to pixels and Axis::Ticks
 * picks the values to label, with NiceStep rounding the linear steps. TimeChartGrid combines a
 * value axis and a time axis into SVG through the number formats. The functions share no state, so
 * a page can be assembled in any order.
 */
#include "ReportHtml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace sim::html {

// Works character by character, so the ampersands it adds are not escaped again. Single quotes
// pass unchanged: attribute values need double quotes around them.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Thousands(std::int64_t v) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: 1234567 gets one with
        // 6 left and one with 3 left. The sign is kept out of the count, so -123456 does not
        // become "-,123,456".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

std::string Clock(double seconds) {
    // Rounds before splitting, so 59.6 gives 1:00 and not 0:60. Minutes run on past an hour: 3600
    // gives 60:00.
    auto s = static_cast<long>(std::floor(seconds + 0.5));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld", s / 60, s % 60);
    return buffer;
}

std::string Num(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", v);
    return buffer;
}

std::string Short(double v) {
    // %g keeps six significant digits and turns to exponents from a million on ("1e+06"), which is
    // why the grid sends whole values through Thousands.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

double NiceStep(double range, int ticks) {
    // An empty range has no logarithm; a step of 1 also keeps the loop in Ticks advancing.
    if (range <= 0) return 1;
    double raw = range / ticks;
    // Rounds the raw step up: 1800 over 10 ticks is 180, magnitude 100, so the step is 200.
    double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * magnitude) return m * magnitude;
    return 10 * magnitude;
}

double Axis::At(double v) const {
    // The linear form takes lo as 0. In the logarithmic one, values below lo are raised to it, so
    // a cash of 0 lands on the edge instead of at minus infinity; with lo 1 and hi 10000, 100 sits
    // halfway.
    if (!log) return start + v / hi * length;
    return start + (std::log(std::max(v, lo)) - std::log(lo)) / (std::log(hi) - std::log(lo)) * length;
}

std::vector<double> Axis::Ticks(int count) const {
    std::vector<double> ticks;
    if (!log) {
        const double step = NiceStep(hi, count);
        // The half step of slack keeps the last tick despite rounding: with hi 0.3 and step 0.1
        // the sum reaches slightly more than 0.3.
        for (double t = 0; t <= hi + step / 2; t += step) ticks.push_back(t);
        return ticks;
    }
    const bool wide = hi / lo > 1e4;
    // Starts at the power of ten at or below lo, so the range test has to drop the ticks before
    // lo. The 0.1% margins absorb rounding at both ends.
    for (double decade = std::pow(10.0, std::floor(std::log10(lo))); decade <= hi * 1.001; decade *= 10)
        for (double m : {1.0, 2.0, 5.0})
            if ((m == 1.0 || !wide) && m * decade >= lo * 0.999 && m * decade <= hi * 1.001)
                ticks.push_back(m * decade);
    return ticks;
}

Axis ValueAxis(double maxV, bool allowLog, double top, double plotH) {
    Axis values;
    // 45,000 gives a logarithmic axis up to 100,000; 730 gives a linear one with step 200, up to
    // 800.
    values.log = allowLog && maxV >= 1000;
    values.lo = values.log ? 1 : 0;
    values.hi = values.log ? std::pow(10.0, std::ceil(std::log10(maxV))) : maxV;
    if (!values.log) {
        const double step = NiceStep(maxV, 5);
        values.hi = std::ceil(maxV / step) * step;
    }
    // SVG's y grows downwards, so the axis starts at the bottom of the plot and its negative
    // length makes larger values sit higher.
    values.start = top + plotH;
    values.length = -plotH;
    return values;
}

std::string TimeChartGrid(const Axis& values, const Axis& minutes, double left, double right, double width,
                          double height, double bottom) {
    std::ostringstream o;
    for (double v : values.Ticks(5)) {
        // Whole values with thousands separators; a small axis's steps as they are.
        const std::string label = v == std::floor(v) ? Thousands(static_cast<std::int64_t>(v)) : Short(v);
        o << "<line x1=\"" << Num(left) << "\" x2=\"" << Num(width - right) << "\" y1=\"" << Num(values.At(v))
          << "\" y2=\"" << Num(values.At(v)) << "\" class=\"grid\"/>";
        // Text is placed by its baseline; the 4 pixels down roughly centre the label on its grid
        // line.
        o << "<text x=\"" << Num(left - 6) << "\" y=\"" << Num(values.At(v) + 4)
          << "\" class=\"axis\" text-anchor=\"end\">" << label << "</text>\n";
    }
    for (double t : minutes.Ticks(10)) {
        o << "<text x=\"" << Num(minutes.At(t)) << "\" y=\"" << Num(height - bottom + 16)
          << "\" class=\"axis\" text-anchor=\"middle\">" << Short(t) << "</text>";
    }
    o << "<text x=\"" << Num(left + (width - left - right) / 2) << "\" y=\"" << Num(height - 6)
      << "\" class=\"axis\" text-anchor=\"middle\">"
      << "game time [minutes]</text>\n";
    return o.str();
}

std::string PageHead(const std::string& title, const std::string& extraStyle) {
    // Only the title is escaped. `extraStyle` goes in as it is, after the shared rules, so it can
    // override them; the caller must close the body and html tags.
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + Escape(title) +
           "</title>\n"
           "<style>body{font-family:system-ui,sans-serif;margin:24px;color:#222;max-width:1000px}"
           "h1{font-size:22px}h2{font-size:17px;margin-top:28px}table{border-collapse:collapse;font-size:"
           "13px}"
           "td,th{border-bottom:1px solid #ddd;padding:4px 10px;text-align:left}td.n,th.n{text-align:right}"
           "tr.restored{color:#999}p.note{font-size:12px;color:#666;margin:2px 0 14px}"
           "svg .title{font-weight:600;font-size:14px}svg .axis{font-size:11px;fill:#555}"
           "svg .grid{stroke:#eee}svg .frame{fill:none;stroke:#bbb}svg "
           ".unlock{stroke:#6b7fd7;stroke-dasharray:4 3}"
           "svg .leader{stroke:#ccd}svg .level{stroke:#111;stroke-width:2}svg "
           ".marklabel{font-size:10px;fill:#4b5fb7}"
           "svg .levellabel{font-size:11px;font-weight:600}" +
           extraStyle + "</style></head><body>\n";
}

bool WriteText(const std::string& path, const std::string& what, const std::string& text,
               std::string& error) {
    std::ofstream out(path, std::ios::binary);
    if (out) out << text;
    // Closing before the last test matters: buffered text may reach the disk only now, so a full
    // disk can first show here.
    if (out) out.close();
    if (!out) {
        error = "writing the " + what + " " + path + " failed";
        return false;
    }
    return true;
}

}  // namespace sim::html
