#pragma once
// The rich-text tags of the game's labels, turned into styled runs for the host to draw.
//
//   <size=80%> ... </size>        a percentage of the enclosing size (nested sizes compound)
//   <size=40> ... </size>         an absolute size [reference units]
//   <color=#RRGGBB> ... </color>  also #RRGGBBAA; the label's own alpha still fades the run
//
// Tag names are case-blind and values may be quoted. A tag left open runs to the end of the
// text. Anything else in angle brackets (unknown tags, bad values, a closing tag with nothing
// open, a "<" without ">") is kept as plain text, character for character.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct TextRun {
    std::string text;
    float size = 0;  // [reference units]
    Color color;
    bool operator==(const TextRun&) const = default;
};

class RichText {
public:
    // Adjacent runs of the same style are merged; empty runs are left out.
    static std::vector<TextRun> Parse(std::string_view text, float baseSize, Color baseColor);
    // The text without the tags that Parse understands.
    static std::string Strip(std::string_view text);
};

}  // namespace engine
