#pragma once
// Values that cross the bridge to the Android classes of native plugins.
//
// Arguments are strings, booleans, 32-bit ints, 64-bit longs, floats, doubles or bundles (a
// string-keyed map of such values, as native code builds from a dictionary). Results add
// object handles. A native method is chosen by its name and the exact types of its
// arguments, as the native side overloads them: logEvent(String) and logEvent(String, Bundle)
// are two methods.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

enum class NativeType : std::uint8_t { String, Bool, Int, Long, Float, Double, Bundle };

// As the native side spells them: "String", "boolean", "int", "long", "float", "double", "Bundle".
const char* NativeTypeName(NativeType type);

using NativeBundleValue = std::variant<std::string, bool, std::int32_t, std::int64_t, float, double>;

// Keeps the order entries were put in; putting a key again replaces its value in place.
class NativeBundle {
public:
    using Entry = std::pair<std::string, NativeBundleValue>;

    void Put(std::string key, NativeBundleValue value);
    void PutString(std::string key, std::string value) { Put(std::move(key), std::move(value)); }
    void PutBool(std::string key, bool value) { Put(std::move(key), value); }
    void PutInt(std::string key, std::int32_t value) { Put(std::move(key), value); }
    void PutLong(std::string key, std::int64_t value) { Put(std::move(key), value); }
    void PutFloat(std::string key, float value) { Put(std::move(key), value); }
    void PutDouble(std::string key, double value) { Put(std::move(key), value); }

    const NativeBundleValue* Find(std::string_view key) const;
    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    bool operator==(const NativeBundle&) const = default;

private:
    std::vector<Entry> entries_;
};

using NativeArg = std::variant<std::string, bool, std::int32_t, std::int64_t, float, double, NativeBundle>;
using NativeArgs = std::vector<NativeArg>;

NativeType TypeOf(const NativeArg& arg);
NativeType TypeOf(const NativeBundleValue& value);
// "name(String, int)"
std::string DescribeCall(std::string_view method, const NativeArgs& args);

class NativeValue;
class INativeInstance;

// A handle to a native object. Copies share the object; Release() lets go of this handle
// (native handles are released explicitly, as the plugins' code expects).
class NativeObject {
public:
    NativeObject() = default;
    explicit NativeObject(std::shared_ptr<INativeInstance> instance) : instance_(std::move(instance)) {}

    bool IsNull() const { return instance_ == nullptr; }
    explicit operator bool() const { return !IsNull(); }
    // Empty for a null handle.
    std::string className() const;

    // Empty results, with a warning, for a null handle or a method the object does not have.
    NativeValue Call(std::string_view method, const NativeArgs& args = {}) const;
    NativeValue Get(std::string_view field) const;

    void Release() { instance_.reset(); }
    bool operator==(const NativeObject& o) const { return instance_ == o.instance_; }

private:
    std::shared_ptr<INativeInstance> instance_;
};

// The result of a native call: nothing (void, or a call that did not happen), a value, an
// object, or the failure of a native method that threw.
class NativeValue {
public:
    using Storage = std::variant<std::monostate, std::string, bool, std::int32_t, std::int64_t, float, double,
                                 NativeBundle, NativeObject>;

    NativeValue() = default;
    // Constrained so it never stands in for the copy or move constructor.
    template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, NativeValue> && std::is_constructible_v<Storage, T>)
        NativeValue(T&& value)  // NOLINT(google-explicit-constructor, bugprone-forwarding-reference-overload)
        : value_(std::forward<T>(value)) {}

    static NativeValue Failure(std::string message);

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(value_); }
    bool Failed() const { return failure_.has_value(); }
    const std::string& failure() const;

    template <class T>
    const T* Get() const {
        return std::get_if<T>(&value_);
    }
    // The value when it has that type, else the default: a native int is not read as a long.
    std::string String() const { return Or<std::string>({}); }
    bool Bool() const { return Or<bool>(false); }
    std::int32_t Int() const { return Or<std::int32_t>(0); }
    std::int64_t Long() const { return Or<std::int64_t>(0); }
    float Float() const { return Or<float>(0); }
    double Double() const { return Or<double>(0); }
    NativeObject Object() const { return Or<NativeObject>({}); }
    const Storage& storage() const { return value_; }

private:
    template <class T>
    T Or(T fallback) const {
        const T* v = Get<T>();
        return v != nullptr ? *v : fallback;
    }
    Storage value_;
    std::optional<std::string> failure_;
};

// A native object as the bridge sees it. nullopt answers "no such method or field".
class INativeInstance {
public:
    virtual ~INativeInstance() = default;
    virtual const std::string& ClassName() const = 0;
    virtual std::optional<NativeValue> Call(std::string_view method, const NativeArgs& args) = 0;
    virtual std::optional<NativeValue> GetField(std::string_view field) const = 0;
};

}  // namespace engine
