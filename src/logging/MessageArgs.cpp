/*
 * Renders a stored format call into text. GetMessage chooses the argument source by argsCount and
 * hands it to FormatComposite, which scans the format once from left to right and tries
 * ParsePlaceholder on each opening brace that is not doubled. What does not parse is copied
 * character by character, so a bad format needs no error result.
 */
#include "logging/MessageArgs.h"

#include <array>

namespace Talvik::FilteredLogger {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Placeholder {
    std::size_t index = 0;
    long alignment = 0;
    std::size_t end = 0;  // one past the closing brace
};

// Parses "{index[,alignment][:format]}" starting at the opening brace.
bool ParsePlaceholder(std::string_view f, std::size_t open, Placeholder& p) {
    std::size_t i = open + 1;
    auto skipSpaces = [&] {
        while (i < f.size() && f[i] == ' ') ++i;
    };
    if (i >= f.size() || !IsDigit(f[i])) return false;
    std::size_t index = 0;
    while (i < f.size() && IsDigit(f[i])) {
        index = index * 10 + static_cast<std::size_t>(f[i] - '0');
        // The cap keeps a long run of digits from overflowing: 1000000 is still accepted, 1000001
        // makes the placeholder malformed.
        if (index > 1000000) return false;
        ++i;
    }
    skipSpaces();
    long alignment = 0;
    if (i < f.size() && f[i] == ',') {
        ++i;
        skipSpaces();
        bool negative = i < f.size() && f[i] == '-';
        if (negative) ++i;
        if (i >= f.size() || !IsDigit(f[i])) return false;
        while (i < f.size() && IsDigit(f[i])) {
            alignment = alignment * 10 + (f[i] - '0');
            if (alignment > 100000) return false;
            ++i;
        }
        if (negative) alignment = -alignment;
        skipSpaces();
    }
    if (i < f.size() && f[i] == ':') {
        while (i < f.size() && f[i] != '}') {
            if (f[i] == '{') return false;
            ++i;
        }
    }
    if (i >= f.size() || f[i] != '}') return false;
    p = {index, alignment, i + 1};
    return true;
}

}  // namespace

std::string FormatComposite(std::string_view f, std::span<const LogArg> args) {
    std::string out;
    out.reserve(f.size() + 16 * args.size());
    std::size_t i = 0;
    while (i < f.size()) {
        char c = f[i];
        // Doubled braces are tested before placeholders, so "{{0}}" comes out as "{0}" with no
        // argument put in.
        if ((c == '{' || c == '}') && i + 1 < f.size() && f[i + 1] == c) {
            out += c;
            i += 2;
            continue;
        }
        Placeholder p;
        if (c == '{' && ParsePlaceholder(f, i, p) && p.index < args.size()) {
            std::size_t start = out.size();
            args[p.index].AppendTo(out);
            std::size_t width = static_cast<std::size_t>(p.alignment < 0 ? -p.alignment : p.alignment);
            std::size_t written = out.size() - start;
            // For "{0,5}" and the text "42", three spaces go in at `start`; with -5 they are
            // appended. Longer text is never cut, and width counts bytes.
            if (written < width) {
                if (p.alignment > 0) out.insert(start, width - written, ' ');
                else out.append(width - written, ' ');
            }
            i = p.end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

std::string MessageArgs::GetMessage() const {
    if (argsCount >= 1 && argsCount <= 3) {
        std::array<LogArg, 3> args{arg1, arg2, arg3};
        return FormatComposite(format, std::span<const LogArg>(args.data(), static_cast<std::size_t>(argsCount)));
    }
    if (argsCount == kParametersCount) return FormatComposite(format, parameters);
    // With a count of 0 the format is returned untouched, so "{{" stays doubled here.
    return std::string(format);
}

}  // namespace Talvik::FilteredLogger
