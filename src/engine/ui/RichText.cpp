/*
 * Splits tagged text into runs of one size and colour in a single pass from left to right. Parse
 * looks for each "<", lets OpenTag judge an opening tag, and pushes or pops a style stack when the
 * tag is understood; otherwise the bracket goes into the output as text. Strip reuses the same
 * pass, so both agree on what counts as a tag.
 */
#include "engine/ui/RichText.h"

#include <cctype>
#include <optional>

#include "engine/core/NumberText.h"

namespace engine {

namespace {

struct Style {
    float size;
    Color color;
};

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
    return v;
}

std::optional<float> ParseNumber(std::string_view v) {
    float out = 0;
    // Written as !(out >= 0) so that NaN is refused along with negative numbers.
    if (!ParseWholeNumber(v, out) || !(out >= 0)) return std::nullopt;
    return out;
}

// The style an opening tag gives inside `current`, or nothing when the tag is not one we read.
std::optional<Style> OpenTag(std::string_view body, const Style& current, float baseAlpha, bool& isSize) {
    // A tag without "=" has no value to read and so stays text.
    auto eq = body.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string name = Lower(body.substr(0, eq));
    std::string_view value = Unquote(body.substr(eq + 1));
    if (value.empty()) return std::nullopt;
    Style next = current;
    if (name == "size") {
        isSize = true;
        bool percent = value.back() == '%';
        auto n = ParseNumber(percent ? value.substr(0, value.size() - 1) : value);
        if (!n) return std::nullopt;
        // Percentages build on the enclosing size: base 40 with 80% gives 32, and 50% inside that
        // gives 16.
        next.size = percent ? current.size * *n / 100.0f : *n;
        return next;
    }
    if (name == "color") {
        isSize = false;
        Color c;
        if (!Color::FromHex(std::string(value), c)) return std::nullopt;
        // Multiplied by the label's alpha, not the enclosing tag's, so nested colours do not fade
        // each other.
        next.color = {c.r, c.g, c.b, c.a * baseAlpha};
        return next;
    }
    return std::nullopt;
}

}  // namespace

std::vector<TextRun> RichText::Parse(std::string_view text, float baseSize, Color baseColor) {
    std::vector<TextRun> runs;
    // Each tag kind keeps its own stack, so </size> closes the innermost size whatever colour
    // tags were opened since.
    std::vector<Style> sizes{{baseSize, baseColor}};
    std::vector<Style> colors{{baseSize, baseColor}};
    // Size comes from one stack and colour from the other; the unused half of each stacked Style
    // is ignored.
    auto current = [&] { return Style{sizes.back().size, colors.back().color}; };
    auto append = [&](std::string_view piece) {
        if (piece.empty()) return;
        Style s = current();
        // A tag that changes nothing, or an unread "<", thus does not split the text into extra
        // runs.
        if (!runs.empty() && runs.back().size == s.size && runs.back().color == s.color) runs.back().text += piece;
        else runs.push_back({std::string(piece), s.size, s.color});
    };

    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t lt = text.find('<', i);
        if (lt == std::string_view::npos) {
            append(text.substr(i));
            break;
        }
        append(text.substr(i, lt - i));
        std::size_t gt = text.find('>', lt + 1);
        std::size_t nextLt = text.find('<', lt + 1);
        bool handled = false;
        // The ">" must come before any further "<". In "a < b <size=40>" the first bracket is
        // therefore text and the second still opens a tag.
        if (gt != std::string_view::npos && (nextLt == std::string_view::npos || nextLt > gt)) {
            std::string_view body = text.substr(lt + 1, gt - lt - 1);
            if (!body.empty() && body.front() == '/') {
                std::string name = Lower(body.substr(1));
                std::vector<Style>* stack = name == "size" ? &sizes : name == "color" ? &colors : nullptr;
                // The bottom entry is the base style and is never popped, which keeps back()
                // valid; a surplus closing tag stays text.
                if (stack != nullptr && stack->size() > 1) {
                    stack->pop_back();
                    handled = true;
                }
            } else {
                bool isSize = false;
                if (auto style = OpenTag(body, current(), baseColor.a, isSize)) {
                    (isSize ? sizes : colors).push_back(*style);
                    handled = true;
                }
            }
        }
        if (handled) {
            i = gt + 1;
        } else {
            append(text.substr(lt, 1));  // the "<" is text; scanning goes on right after it
            i = lt + 1;
        }
    }
    return runs;
}

std::string RichText::Strip(std::string_view text) {
    std::string out;
    // The size and colour passed in do not matter, as only the runs' text is joined.
    for (const TextRun& r : Parse(text, 1.0f, Color{})) out += r.text;
    return out;
}

}  // namespace engine
