/*
 * Turns JSON text into a flat array of JsonValue nodes, whose strings point into the kept text
 * where they can. Parse moves the text into a Storage, JsonReader fills the arrays, and Link then
 * turns child indices into pointers. A text that JsonReader refuses goes to nlohmann::json, whose
 * result FromJson lays out in the same form. The root is the last value, the children of a
 * container lie side by side, and object members are sorted by name, which Find relies on. Values
 * hold bare pointers into the Storage, so they must not outlive it.
 */
#include "engine/core/JsonDocument.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/FieldJson.h"

namespace engine {

// Held through a pointer, so moving a JsonDocument leaves the text, the values and the copies at
// their addresses and the pointers between them stay good.
struct JsonDocument::Storage {
    std::string text;
    std::vector<JsonValue> values;   // every container's children, contiguous; the root last
    // A deque, because adding at its end does not move the strings already there. In a vector,
    // short strings would move with their bytes and leave the values pointing at freed memory.
    std::deque<std::string> copies;  // texts that are not the file's own bytes (escapes, conversions)
};

// A number as T, converted once from the kind it was written as (so an integer goes to float
// without passing through double, and an unsigned one above the signed range wraps).
template <class T>
T JsonValue::Number() const {
    switch (type_) {
        case Type::Integer:
            return static_cast<T>(integer_);
        case Type::Unsigned:
            return static_cast<T>(unsigned_);
        case Type::Float:
            return static_cast<T>(float_);
        default:
            // Strings, booleans, null and containers all give zero, so a caller that must tell
            // them from a real 0 checks the type first.
            return T{};
    }
}

std::int64_t JsonValue::AsInteger() const {
    return Number<std::int64_t>();
}
double JsonValue::AsDouble() const {
    return Number<double>();
}
float JsonValue::AsFloat() const {
    return Number<float>();
}

const JsonValue* JsonValue::Find(std::string_view key) const {
    if (!IsObject()) return nullptr;
    // Most objects hold a few members, and most names asked for are absent: their lengths differ.
    if (length_ <= 8) {
        for (const JsonValue& m : *this)
            if (m.Key() == key) return &m;
        return nullptr;
    }
    // The binary search needs the members ordered by the same byte-wise comparison that
    // SortMembers uses; nlohmann::json's objects already iterate in that order.
    const JsonValue* it = std::lower_bound(
        begin(), end(), key, [](const JsonValue& m, std::string_view k) { return m.Key() < k; });
    return it != end() && it->Key() == key ? it : nullptr;
}

// Builds an independent copy, one recursion per nesting level; the result stays valid after the
// document is gone.
nlohmann::json JsonValue::ToJson() const {
    switch (type_) {
        case Type::Null:
            return nullptr;
        case Type::Boolean:
            return boolean_;
        case Type::Integer:
            return integer_;
        case Type::Unsigned:
            return unsigned_;
        case Type::Float:
            return float_;
        case Type::String:
            return std::string(AsString());
        case Type::Array: {
            nlohmann::json out = nlohmann::json::array();
            for (const JsonValue& e : *this) out.push_back(e.ToJson());
            return out;
        }
        case Type::Object: {
            nlohmann::json out = nlohmann::json::object();
            for (const JsonValue& m : *this) out[std::string(m.Key())] = m.ToJson();
            return out;
        }
    }
    return nullptr;
}

std::string JsonValue::Dump() const {
    return ToJson().dump();
}

// ---- reading ----

// Recursive descent over the text. Children of a container are gathered on `pending_` while it
// is read and moved into the document's array, side by side, when it closes; they are found by
// index until the whole text is read, then by pointer.
class JsonReader {
public:
    JsonReader(const std::string& text, std::vector<JsonValue>& values, std::deque<std::string>& copies)
        : p_(text.data()), end_(text.data() + text.size()), values_(values), copies_(copies) {}

    // On false the arrays may be partly filled. Parse then drops the whole Storage, so nothing
    // here cleans up after itself.
    bool Document() {
        // A byte-order mark is skipped, as nlohmann::json does.
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
        JsonValue root;
        if (!Value(root, 0)) return false;
        SkipSpace();
        // Anything after the value, a NUL byte included (which nlohmann::json takes for the end
        // of the text), is left to the reference reader.
        if (p_ != end_) return false;
        // The root goes in after its descendants, which is why Root() takes the last value.
        values_.push_back(root);
        return true;
    }

private:
    void SkipSpace() {
        while (p_ != end_) {
            // Files are indented with spaces: runs of them go eight at a time.
            if (std::uint64_t eight = 0;
                end_ - p_ >= 8 && (std::memcpy(&eight, p_, 8), eight == kEightSpaces)) {
                p_ += 8;
                continue;
            }
            const char c = *p_;
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
            ++p_;
        }
    }
    // Eight equal bytes make the same number in either byte order, so the comparison does not
    // depend on the platform.
    static constexpr std::uint64_t kEightSpaces = 0x2020202020202020ull;

    // `depth` counts the containers around the value. The root array is read at depth 1 and the
    // inner one of [[1]] at depth 2, while the number adds no level.
    bool Value(JsonValue& out, int depth) {
        SkipSpace();
        if (p_ == end_) return false;
        switch (*p_) {
            case '{':
                return Container(out, depth + 1, true);
            case '[':
                return Container(out, depth + 1, false);
            case '"':
                out.type_ = JsonValue::Type::String;
                return String(out.text_, out.length_);
            case 't':
                return Literal("true", out, JsonValue::Type::Boolean, true);
            case 'f':
                return Literal("false", out, JsonValue::Type::Boolean, false);
            case 'n':
                return Literal("null", out, JsonValue::Type::Null, false);
            default:
                return Number(out);
        }
    }

    // What follows the word is not looked at here. In "truex" the word is accepted, and the x then
    // fails in the caller, which expects a comma, a closing bracket or the end.
    bool Literal(std::string_view word, JsonValue& out, JsonValue::Type type, bool value) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() ||
            std::memcmp(p_, word.data(), word.size()) != 0)
            return false;
        p_ += word.size();
        out.type_ = type;
        out.boolean_ = value;
        return true;
    }

    bool Container(JsonValue& out, int depth, bool object) {
        if (depth > JsonDocument::kMaxDepth) return false;
        ++p_;
        // All containers still open share pending_. Entries before `mark` belong to the outer ones
        // and must be left alone.
        const std::size_t mark = pending_.size();
        const char close = object ? '}' : ']';
        SkipSpace();
        if (p_ != end_ && *p_ == close) {
            ++p_;
        } else {
            for (;;) {
                JsonValue item;
                if (object) {
                    SkipSpace();
                    if (p_ == end_ || *p_ != '"' || !String(item.key_, item.keyLength_)) return false;
                    SkipSpace();
                    if (p_ == end_ || *p_ != ':') return false;
                    ++p_;
                }
                if (!Value(item, depth)) return false;
                pending_.push_back(item);
                SkipSpace();
                if (p_ == end_) return false;
                if (*p_ == ',') {
                    ++p_;
                    // After a comma another item has to follow: in [1,] the bracket reaches
                    // Number, which refuses it, and in an object the missing quote does the same.
                    continue;
                }
                if (*p_ != close) return false;
                ++p_;
                break;
            }
        }
        // This iterator is taken only now, because reading the items may have reallocated
        // pending_.
        auto first = pending_.begin() + static_cast<std::ptrdiff_t>(mark);
        if (object) SortMembers(first, pending_.end());
        out.type_ = object ? JsonValue::Type::Object : JsonValue::Type::Array;
        // An index and not a pointer, since values_ can still move while it grows. Inner
        // containers close first: for [[1,2],3] the array becomes 1, 2, the inner array, 3, root,
        // with first_ 0 for the inner array and 2 for the root.
        out.first_ = values_.size();
        // The end is read again after sorting, which may have dropped repeated names, so length_
        // counts what is left.
        out.length_ = static_cast<std::uint32_t>(pending_.end() - first);
        values_.insert(values_.end(), first, pending_.end());
        pending_.resize(mark);
        return true;
    }

    // By name, a repeated name keeping its last value: the order and the values of a std::map
    // filled member by member.
    void SortMembers(std::vector<JsonValue>::iterator first, std::vector<JsonValue>::iterator last) {
        // The range must reach to the end of pending_, as the tail is erased from there. Members
        // that are already sorted and distinct, or none at all, return early without a move.
        auto less = [](const JsonValue& a, const JsonValue& b) { return a.Key() < b.Key(); };
        if (std::is_sorted(first, last, less) &&
            std::adjacent_find(first, last, [](const JsonValue& a, const JsonValue& b) {
                return a.Key() == b.Key();
            }) == last)
            return;
        // Objects hold a handful of members: an insertion sort, stable and without a buffer.
        for (auto i = first; i != last; ++i)
            for (auto j = i; j != first && less(*j, *(j - 1)); --j) std::iter_swap(j, j - 1);
        // Equal names are now neighbours in file order, and the last of each run is kept.
        // {"b":1,"a":2,"b":3} sorts to a:2, b:1, b:3 and ends as a:2, b:3.
        auto kept = first;
        for (auto i = first; i != last; ++i)
            if (i + 1 == last || (i + 1)->Key() != i->Key()) *kept++ = *i;
        pending_.erase(kept, last);
    }

    // The length of the UTF-8 sequence at p_ (RFC 3629: no overlong forms, no surrogates, nothing
    // above U+10FFFF), or 0 when it is not one.
    std::size_t Utf8Sequence() const {
        // The caller makes sure that p_ is not at the end. Later bytes are read only after `in`
        // has checked the bounds, so a sequence cut off by the end of the text gives 0.
        auto byte = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
        auto in = [&](std::ptrdiff_t i, unsigned lo, unsigned hi) {
            return p_ + i < end_ && byte(i) >= lo && byte(i) <= hi;
        };
        const unsigned c = byte(0);
        if (c >= 0xC2 && c <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
        // Some lead bytes narrow the range of the second byte: E0 80 80 would be an overlong form,
        // and ED A0 80 would encode the surrogate U+D800.
        if (c == 0xE0) return in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
            return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
        if (c == 0xED) return in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
        if (c == 0xF0) return in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        if (c >= 0xF1 && c <= 0xF3)
            return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        if (c == 0xF4) return in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        return 0;
    }

    // Bytes a string holds as they are: printable ASCII but the quote and the backslash.
    static constexpr std::array<bool, 256> kPlain = [] {
        std::array<bool, 256> plain{};
        // 0x7F counts as plain too. Control bytes and those from 0x80 up stay false, so the fast
        // loop in String stops there and they are examined one by one.
        for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
        return plain;
    }();

    // A string at p_ (its opening quote): a view of the file's bytes when it holds no escape.
    bool String(const char*& data, std::uint32_t& length) {
        ++p_;
        const char* start = p_;
        while (p_ != end_) {
            while (p_ != end_ && kPlain[static_cast<unsigned char>(*p_)]) ++p_;
            if (p_ == end_) break;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                // The view excludes both quotes and has no terminating NUL, so it must be used
                // together with its length.
                data = start;
                length = static_cast<std::uint32_t>(p_ - start);
                ++p_;
                return true;
            }
            if (c == '\\') break;
            if (c < 0x20) return false;
            if (c < 0x80) {
                ++p_;
            } else {
                std::size_t n = Utf8Sequence();
                if (n == 0) return false;
                p_ += n;
            }
        }
        if (p_ == end_) return false;
        // Reached at the first backslash. The copy begins with the bytes already checked, so for
        // ab\ncd it starts as "ab" and the second loop goes on from the escape.
        std::string& s = copies_.emplace_back(start, p_);
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                // The pointer is taken after the last append, because appending may have moved the
                // string's buffer.
                data = s.data();
                length = static_cast<std::uint32_t>(s.size());
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                std::size_t n = Utf8Sequence();
                if (n == 0) return false;
                s.append(p_, n);
                p_ += n;
                continue;
            }
            if (c != '\\') {
                s += static_cast<char>(c);
                ++p_;
                continue;
            }
            // Steps over the backslash and makes sure that a character follows, which the switch
            // then consumes.
            if (++p_ == end_) return false;
            switch (*p_++) {
                case '"':
                    s += '"';
                    break;
                case '\\':
                    s += '\\';
                    break;
                case '/':
                    s += '/';
                    break;
                case 'b':
                    s += '\b';
                    break;
                case 'f':
                    s += '\f';
                    break;
                case 'n':
                    s += '\n';
                    break;
                case 'r':
                    s += '\r';
                    break;
                case 't':
                    s += '\t';
                    break;
                case 'u':
                    if (!Escaped(s)) return false;
                    break;
                default:
                    return false;
            }
        }
        return false;
    }

    // Reads exactly four digits of either case, the highest first: 00e9 gives 233. On failure p_
    // may have moved, which does no harm as the whole reading then ends.
    bool Hex4(unsigned& out) {
        if (end_ - p_ < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            unsigned d = 0;
            if (c >= '0' && c <= '9')
                d = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                d = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                d = static_cast<unsigned>(c - 'A' + 10);
            else
                return false;
            out = out * 16 + d;
        }
        return true;
    }

    // \uXXXX after its "\u": one code point, a surrogate pair written as two escapes.
    bool Escaped(std::string& s) {
        unsigned cp = 0;
        if (!Hex4(cp)) return false;
        // The second half of a surrogate pair is refused when it comes first; below, a first half
        // is refused unless a second one follows directly.
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            unsigned low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        auto put = [&](unsigned b) { s += static_cast<char>(b); };
        // Writes the code point as UTF-8, the shortest form that holds it. 0xE9 takes two bytes:
        // 0xC0 | 3 is C3, and 0x80 | 0x29 is A9.
        if (cp < 0x80) {
            put(cp);
        } else if (cp < 0x800) {
            put(0xC0 | (cp >> 6));
            put(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            put(0xE0 | (cp >> 12));
            put(0x80 | ((cp >> 6) & 0x3F));
            put(0x80 | (cp & 0x3F));
        } else {
            put(0xF0 | (cp >> 18));
            put(0x80 | ((cp >> 12) & 0x3F));
            put(0x80 | ((cp >> 6) & 0x3F));
            put(0x80 | (cp & 0x3F));
        }
        return true;
    }

    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    // Integers that fit stay integers (unsigned when not negative), others are doubles, as
    // nlohmann::json reads them; a double beyond the largest one is refused.
    bool Number(JsonValue& out) {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_) return false;
        // A leading zero ends the integer part. In 01 the number is 0, and the 1 left over makes
        // the caller fail.
        if (*p_ == '0') {
            ++p_;
        } else if (Digit(*p_)) {
            while (p_ != end_ && Digit(*p_)) ++p_;
        } else {
            return false;
        }
        bool fraction = false;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (p_ == end_ || !Digit(*p_)) return false;
            while (p_ != end_ && Digit(*p_)) ++p_;
            fraction = true;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !Digit(*p_)) return false;
            while (p_ != end_ && Digit(*p_)) ++p_;
            // An exponent alone also makes the number a Float, so 1e3 is stored as the double 1000
            // and not as an integer.
            fraction = true;
        }
        if (!fraction) {
            std::uint64_t v = 0;
            bool fits = true;
            for (const char* d = start + (negative ? 1 : 0); d != p_; ++d) {
                const auto digit = static_cast<std::uint64_t>(*d - '0');
                // Tests before multiplying, so v cannot wrap. With v at 1844674407370955161 a next
                // digit of 5 just reaches the 64-bit maximum and passes; a 6 lowers the bound by
                // one and the number falls through to a double.
                if (v > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
                    fits = false;
                    break;
                }
                v = v * 10 + digit;
            }
            constexpr std::uint64_t kMostNegative = std::uint64_t{1} << 63;
            if (fits && !negative) {
                out.type_ = JsonValue::Type::Unsigned;
                out.unsigned_ = v;
                return true;
            }
            if (fits && v <= kMostNegative) {
                out.type_ = JsonValue::Type::Integer;
                // The magnitude 2^63 has no positive int64 counterpart to negate, so the minimum
                // is named directly. -9223372036854775808 stays an Integer, and the next one below
                // becomes a Float.
                out.integer_ = v == kMostNegative ? std::numeric_limits<std::int64_t>::min()
                                                  : -static_cast<std::int64_t>(v);
                return true;
            }
        }
        double value = 0;
        auto [stop, ec] = std::from_chars(start, p_, value);
        if (ec == std::errc::result_out_of_range) {
            // Beyond a double or below its smallest step: strtod says which (infinity or zero).
            std::string token(start, p_);
            value = std::strtod(token.c_str(), nullptr);
        } else if (ec != std::errc() || stop != p_) {
            return false;
        }
        // 1e400 arrives here as infinity and is refused, while 1e-400 has become zero and passes.
        if (!std::isfinite(value)) return false;
        out.type_ = JsonValue::Type::Float;
        out.float_ = value;
        return true;
    }

    const char* p_;
    const char* end_;
    std::vector<JsonValue>& values_;
    std::deque<std::string>& copies_;
    std::vector<JsonValue> pending_;
};

// Must run after the last insertion into `values`, since any later growth could move the array and
// leave children_ dangling.
void JsonDocument::Link(std::vector<JsonValue>& values) {
    for (JsonValue& v : values)
        if (v.IsArray() || v.IsObject()) v.children_ = values.data() + v.first_;
}

JsonDocument::JsonDocument() : storage_(std::make_unique<Storage>()) {
    // Root() reads the last value without a check, so the array must never be empty.
    storage_->values.emplace_back();  // null until something is read
}
JsonDocument::~JsonDocument() = default;
// A document that was moved from has no Storage, so Root() must not be called on it until it is
// given a new one.
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;

const JsonValue& JsonDocument::Root() const {
    return storage_->values.back();
}

// `out` is replaced only on success and keeps its former content on failure. Replacing it frees
// the old Storage, so references to its earlier values end there.
bool JsonDocument::Parse(std::string text, JsonDocument& out, std::string& error) {
    auto storage = std::make_unique<Storage>();
    // The text is moved into place before the reader takes pointers to it. Moving it later could
    // relocate the bytes of a short string.
    storage->text = std::move(text);
    // Room for one value per 16 bytes of text is an estimate that saves reallocations; a denser
    // file just makes the array grow.
    storage->values.reserve(storage->text.size() / 16 + 1);
    JsonReader reader(storage->text, storage->values, storage->copies);
    if (reader.Document()) {
        Link(storage->values);
        out.storage_ = std::move(storage);
        return true;
    }
    // Refused, or something this reader leaves to nlohmann::json: its verdict and its message.
    if (JsonNestingExceeds(storage->text, kMaxDepth)) {
        error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    try {
        // The parsed nlohmann value is a temporary, which is why FromJson copies each string and
        // key. An exception leaves before the assignment, so `out` is untouched.
        out = FromJson(nlohmann::json::parse(storage->text));
        return true;
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors and numbers too large for a double (1E400) alike.
        error = std::string("not valid JSON (") + e.what() + ")";
        return false;
    }
}

JsonDocument JsonDocument::FromJson(const nlohmann::json& value) {
    JsonDocument doc;
    Storage& s = *doc.storage_;
    // Removes the null that the constructor put in, so that the indices start at 0 and the root
    // can be added last.
    s.values.clear();
    auto text = [&s](const std::string& t, const char*& data, std::uint32_t& length) {
        const std::string& kept = s.copies.emplace_back(t);
        data = kept.data();
        length = static_cast<std::uint32_t>(kept.size());
    };
    // A lambda cannot name itself, so it is handed in as `self` to recurse into children.
    auto convert = [&](auto& self, const nlohmann::json& j) -> JsonValue {
        JsonValue v;
        using T = nlohmann::json::value_t;
        switch (j.type()) {
            case T::boolean:
                v.type_ = JsonValue::Type::Boolean;
                v.boolean_ = j.get<bool>();
                break;
            case T::number_integer:
                v.type_ = JsonValue::Type::Integer;
                v.integer_ = j.get<std::int64_t>();
                break;
            case T::number_unsigned:
                v.type_ = JsonValue::Type::Unsigned;
                v.unsigned_ = j.get<std::uint64_t>();
                break;
            case T::number_float:
                v.type_ = JsonValue::Type::Float;
                v.float_ = j.get<double>();
                break;
            case T::string:
                v.type_ = JsonValue::Type::String;
                text(j.get_ref<const std::string&>(), v.text_, v.length_);
                break;
            case T::array:
            case T::object: {
                v.type_ = j.is_array() ? JsonValue::Type::Array : JsonValue::Type::Object;
                v.first_ = s.values.size();
                v.length_ = static_cast<std::uint32_t>(j.size());
                // Slots for all children are set aside before any child is converted, so they stay
                // side by side while deeper ones go behind them. {"a":[1]} gives the array a at
                // index 0, the 1 at index 1 and the root at index 2.
                s.values.resize(s.values.size() + j.size());
                std::size_t i = v.first_;
                for (auto it = j.begin(); it != j.end(); ++it, ++i) {
                    // The child is finished before its slot is looked up by index: the recursion
                    // may resize the array, and a reference taken earlier would dangle.
                    JsonValue child = self(self, *it);
                    if (j.is_object()) text(it.key(), child.key_, child.keyLength_);
                    s.values[i] = child;
                }
                break;
            }
            default:
                break;  // null, and the kinds a parsed text never holds
        }
        return v;
    };
    JsonValue root = convert(convert, value);
    s.values.push_back(root);
    // The array has its final size now, so the pointers set here hold, also when `doc` is moved to
    // the caller.
    Link(s.values);
    return doc;
}

}  // namespace engine
