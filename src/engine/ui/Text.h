#pragma once
// A text label: on a canvas, or on an object in the world (a price over a counter). The host
// draws the styled runs inside the element's rectangle, aligned as asked, letting text
// overflow the rectangle rather than cutting it.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace engine {

enum class TextAlignment : std::uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

inline std::span<const char* const> EnumNames(TextAlignment*) {
    static constexpr std::array<const char*, 9> kNames{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                        "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                        "LowerLeft",  "LowerCenter",  "LowerRight"};
    return kNames;
}

class Text final : public Graphic {
    MANSION_COMPONENT(Text, Graphic)

public:
    void Fields(FieldVisitor& v) override;

    const std::string& text() const { return text_; }
    void SetText(std::string t) { text_ = std::move(t); }
    float fontSize() const { return fontSize_; }
    void SetFontSize(float size) { fontSize_ = size; }
    TextAlignment alignment() const { return alignment_; }
    void SetAlignment(TextAlignment a) { alignment_ = a; }
    bool richText() const { return richText_; }
    void SetRichText(bool on) { richText_ = on; }

    // The text as styled runs (one plain run when rich text is off); kept until the text or
    // its base style changes.
    const std::vector<TextRun>& runs() const;
    // What a reader sees: the text without its tags.
    std::string PlainText() const;

private:
    std::string text_;
    float fontSize_ = 36.0f;  // [reference units]
    TextAlignment alignment_ = TextAlignment::MiddleCenter;
    bool richText_ = true;

    struct Parsed {
        std::string text;
        float size = -1;
        Color color;
        bool rich = true;
        std::vector<TextRun> runs;
    };
    mutable Parsed parsed_;
};

}  // namespace engine
