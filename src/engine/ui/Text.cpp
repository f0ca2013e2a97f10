/*
 * Keeps the label's styled runs in a cache that is checked against the current fields whenever
 * runs are asked for.
 */
#include "engine/ui/Text.h"

namespace engine {

void Text::Fields(FieldVisitor& v) {
    Base::Fields(v);
    Field(v, "text", text_);
    Field(v, "fontSize", fontSize_);
    Field(v, "alignment", alignment_);
    Field(v, "richText", richText_);
}

const std::vector<TextRun>& Text::runs() const {
    Parsed& p = parsed_;
    // Setters only store their value, so changes are noticed here, including a colour set through
    // Graphic. A rebuild replaces the contents behind references returned earlier.
    if (p.text != text_ || p.size != fontSize_ || p.color != color_ || p.rich != richText_) {
        p.text = text_;
        p.size = fontSize_;
        p.color = color_;
        p.rich = richText_;
        if (richText_) p.runs = RichText::Parse(text_, fontSize_, color_);
        else if (text_.empty()) p.runs.clear();
        else p.runs = {TextRun{text_, fontSize_, color_}};
    }
    return p.runs;
}

std::string Text::PlainText() const {
    std::string out;
    for (const TextRun& r : runs()) out += r.text;
    return out;
}

}  // namespace engine
