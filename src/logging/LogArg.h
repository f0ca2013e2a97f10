#pragma once
// A borrowed reference to any value with a text form: the message of a plain log call and
// each argument of a format call. Nothing is rendered until an output will display it, so a
// suppressed call pays for neither the conversion nor an allocation. A LogArg never outlives
// the call it was made for.
#include <concepts>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace Talvik::FilteredLogger {

// How an absent value (a null pointer or null text) is written.
inline constexpr std::string_view kNullText = "Null";

namespace detail {

void AppendSigned(std::string& out, long long v);
void AppendUnsigned(std::string& out, unsigned long long v);
void AppendFloat(std::string& out, float v);
void AppendDouble(std::string& out, double v);
void AppendPointer(std::string& out, const void* p);

template <class T>
concept Streamable = requires(std::ostream& os, const T& v) { os << v; };

template <class T>
void Append(const void* object, std::string& out) {
    const T& v = *static_cast<const T*>(object);
    if constexpr (std::is_same_v<T, bool>) {
        out += v ? "true" : "false";
    } else if constexpr (std::is_same_v<T, char>) {
        out += v;
    } else if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        if constexpr (std::is_signed_v<U>) AppendSigned(out, static_cast<long long>(v));
        else AppendUnsigned(out, static_cast<unsigned long long>(v));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        AppendSigned(out, v);
    } else if constexpr (std::is_integral_v<T>) {
        AppendUnsigned(out, v);
    } else if constexpr (std::is_same_v<T, float>) {
        AppendFloat(out, v);
    } else if constexpr (std::is_floating_point_v<T>) {
        AppendDouble(out, static_cast<double>(v));
    } else if constexpr (std::is_pointer_v<T>) {
        if (v == nullptr) out += kNullText;
        else if constexpr (Streamable<std::remove_pointer_t<T>>) Append<std::remove_cv_t<std::remove_pointer_t<T>>>(v, out);
        else AppendPointer(out, v);
    } else if constexpr (Streamable<T>) {
        std::ostringstream s;
        s << v;
        out += s.str();
    } else {
        static_assert(Streamable<T>, "a logged value needs a text form (operator<<)");
    }
}

}  // namespace detail

class LogArg {
public:
    LogArg(std::nullptr_t) { SetText(kNullText); }  // NOLINT(google-explicit-constructor)
    LogArg(const char* text) {  // NOLINT(google-explicit-constructor)
        SetText(text != nullptr ? std::string_view(text) : kNullText);
    }
    LogArg(char* text) : LogArg(static_cast<const char*>(text)) {}  // NOLINT(google-explicit-constructor)
    LogArg(std::string_view text) { SetText(text); }  // NOLINT(google-explicit-constructor)
    LogArg(const std::string& text) { SetText(text); }  // NOLINT(google-explicit-constructor)

    // Small plain values (numbers, enums, pointers, small records) are copied in, so a
    // LogArg of a temporary number stays valid; anything else is referenced.
    template <class T>
        requires(!std::convertible_to<const T&, std::string_view> && !std::is_same_v<T, LogArg> &&
                 !std::is_same_v<T, std::nullptr_t> && !std::invocable<T&>)  // callables are message builders
    LogArg(const T& value) : append_(&detail::Append<T>) {  // NOLINT(google-explicit-constructor)
        if constexpr (std::is_trivially_copyable_v<T> && sizeof(T) <= kInlineSize && alignof(T) <= 8) {
            std::memcpy(value_.storage, &value, sizeof(T));
            kind_ = Kind::Inline;
        } else {
            value_.object = &value;
            kind_ = Kind::Referenced;
        }
    }

    bool IsText() const { return kind_ == Kind::Text; }
    // Valid only when IsText().
    std::string_view Text() const { return {value_.text.data, value_.text.size}; }

    void AppendTo(std::string& out) const {
        switch (kind_) {
            case Kind::Text: out.append(value_.text.data, value_.text.size); break;
            case Kind::Inline: append_(value_.storage, out); break;
            case Kind::Referenced: append_(value_.object, out); break;
        }
    }
    std::string ToString() const {
        std::string s;
        AppendTo(s);
        return s;
    }

private:
    static constexpr std::size_t kInlineSize = 16;
    enum class Kind : std::uint8_t { Text, Inline, Referenced };

    void SetText(std::string_view text) {
        value_.text = {text.data(), text.size()};
        kind_ = Kind::Text;
    }

    union Value {
        struct {
            const char* data;
            std::size_t size;
        } text;
        alignas(8) unsigned char storage[kInlineSize];
        const void* object;
    } value_{};
    void (*append_)(const void*, std::string&) = nullptr;
    Kind kind_ = Kind::Text;
};

}  // namespace Talvik::FilteredLogger
