#include "logging/CallSite.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Talvik::FilteredLogger {
namespace {

bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Position of the bracket that opens the one closing at `close`, scanning backwards; npos
// when unbalanced.
std::size_t MatchBackwards(std::string_view s, std::size_t close, char open, char shut) {
    int depth = 0;
    for (std::size_t i = close + 1; i-- > 0;) {
        if (s[i] == shut) ++depth;
        else if (s[i] == open && --depth == 0) return i;
    }
    return std::string_view::npos;
}

// Drops "<...>" and "(...)" parts of one scope segment: "Cache<T>" -> "Cache", "f()" -> "f".
std::string StripSegment(std::string_view segment) {
    std::string out;
    int depth = 0;
    for (char c : segment) {
        if (c == '<' || c == '(') ++depth;
        else if ((c == '>' || c == ')') && depth > 0) --depth;
        else if (depth == 0 && c != ' ') out += c;
    }
    return out;
}

bool IsAnonymousNamespace(std::string_view segment) {
    return segment == "{anonymous}" || segment == "(anonymous namespace)";
}

}  // namespace

std::string QualifiedNameFromSignature(std::string_view s) {
    // A trailing template-argument note: " [with T = int]" (gcc) or " [T = int]" (clang).
    if (!s.empty() && s.back() == ']') {
        std::size_t open = MatchBackwards(s, s.size() - 1, '[', ']');
        if (open != std::string_view::npos) s = s.substr(0, open);
    }
    // A lambda belongs to the function that writes it.
    for (std::string_view marker : {"::<lambda", "::(lambda", "::(anonymous class)"}) {
        std::size_t at = s.find(marker);
        if (at != std::string_view::npos) s = s.substr(0, at);
    }
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);

    // The name ends where its parameter list opens; cv- and ref-qualifiers and noexcept
    // follow the list.
    std::size_t close = s.rfind(')');
    if (close == std::string_view::npos) return {};
    std::size_t paramsOpen = MatchBackwards(s, close, '(', ')');
    if (paramsOpen == std::string_view::npos) return {};
    std::string_view head = s.substr(0, paramsOpen);

    // An operator's name holds characters ("<", "()", " ") that would read as template
    // brackets or the end of the return type.
    std::size_t nameStart = head.size();
    std::size_t op = head.rfind("operator");
    bool isOperator = op != std::string_view::npos &&
                      (op == 0 || head[op - 1] == ':' || head[op - 1] == ' ') &&
                      (op + 8 >= head.size() || !IsIdentifierChar(head[op + 8]));
    std::string lastSegment;
    if (isOperator) {
        lastSegment = std::string(head.substr(op));
        nameStart = op;
        if (nameStart >= 2 && head.substr(nameStart - 2, 2) == "::") nameStart -= 2;
        else nameStart = op;
    }

    // Scan back over the scope to the space that ends the return type, skipping spaces
    // inside template arguments.
    std::size_t begin = 0;
    int depth = 0;
    for (std::size_t i = nameStart; i-- > 0;) {
        char c = head[i];
        if (c == '>' || c == ')') ++depth;
        else if (c == '<' || c == '(') --depth;
        else if (c == ' ' && depth == 0) {
            begin = i + 1;
            break;
        }
    }
    std::string_view qualified = head.substr(begin, nameStart - begin);

    std::vector<std::string> segments;
    depth = 0;
    std::size_t segmentStart = 0;
    for (std::size_t i = 0; i <= qualified.size(); ++i) {
        bool atEnd = i == qualified.size();
        if (!atEnd) {
            char c = qualified[i];
            if (c == '<' || c == '(') ++depth;
            else if (c == '>' || c == ')') --depth;
        }
        if (atEnd || (depth == 0 && qualified[i] == ':' && i + 1 < qualified.size() && qualified[i + 1] == ':')) {
            std::string_view raw = qualified.substr(segmentStart, i - segmentStart);
            if (!IsAnonymousNamespace(raw)) {
                std::string segment = StripSegment(raw);
                if (!segment.empty()) segments.push_back(std::move(segment));
            }
            if (!atEnd) ++i;  // skip the second ':'
            segmentStart = i + 1;
        }
    }
    if (isOperator) segments.push_back(std::move(lastSegment));

    std::string name;
    for (const std::string& segment : segments) {
        if (!name.empty()) name += '.';
        name += segment;
    }
    return name;
}

namespace {

bool IsLoggerOwnName(std::string_view name) {
    std::size_t lastDot = name.rfind('.');
    if (lastDot == std::string_view::npos) return false;
    std::string_view className = name.substr(0, lastDot);
    return className == kLogClassName || className == kLoggerClassName;
}

// Parsed names by signature text. Signatures are string literals, so their views stay valid
// for the whole run, and so do the interned names: the table only grows, by one entry per
// calling function.
std::string_view InternedName(const char* signature) {
    static std::mutex mutex;
    static std::unordered_map<std::string_view, std::unique_ptr<std::string>> names;
    std::lock_guard lock(mutex);
    auto [it, inserted] = names.try_emplace(signature);
    if (inserted) {
        std::string name = QualifiedNameFromSignature(signature);
        if (IsLoggerOwnName(name)) name.clear();
        it->second = std::make_unique<std::string>(std::move(name));
    }
    return *it->second;
}

// A small per-thread cache in front of the shared table, so hot call sites on many
// threads never meet at the table's lock. Keyed by the signature's address.
std::string_view CachedName(const char* signature) {
    struct Slot {
        const char* signature = nullptr;
        std::string_view name;
    };
    thread_local Slot slots[64];
    auto key = reinterpret_cast<std::uintptr_t>(signature);
    Slot& slot = slots[((key >> 3) ^ (key >> 9)) & 63];
    if (slot.signature != signature) {
        slot.name = InternedName(signature);
        slot.signature = signature;
    }
    return slot.name;
}

}  // namespace

CallSite CallSite::Named(std::string_view dottedName) {
    CallSite site;
    site.name_ = dottedName;
    site.resolved_ = true;
    return site;
}

std::string_view CallSite::Name() const {
    if (!resolved_) {
        name_ = signature_ != nullptr ? CachedName(signature_) : std::string_view{};
        resolved_ = true;
    }
    return name_;
}

}  // namespace Talvik::FilteredLogger
