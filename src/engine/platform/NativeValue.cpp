/*
 * Backs the typed values and handles that cross the native bridge. A handle forwards calls and
 * field reads to its shared instance, and turns a null handle or an unknown member into a logged
 * warning and an empty result. Call signatures in those warnings are built from argument types,
 * not argument values.
 */
#include "engine/platform/NativeValue.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

const char* NativeTypeName(NativeType type) {
    switch (type) {
        case NativeType::String:
            return "String";
        case NativeType::Bool:
            return "boolean";
        case NativeType::Int:
            return "int";
        case NativeType::Long:
            return "long";
        case NativeType::Float:
            return "float";
        case NativeType::Double:
            return "double";
        case NativeType::Bundle:
            return "Bundle";
    }
    return "String";
}

// The variants list their alternatives in NativeType order.
NativeType TypeOf(const NativeArg& arg) {
    // An int32 argument sits at index 2, which is NativeType::Int; reordering either list alone
    // would mislabel types.
    return static_cast<NativeType>(arg.index());
}
// Bundle values share the first six alternatives, so the same cast holds and never yields Bundle.
NativeType TypeOf(const NativeBundleValue& value) {
    return static_cast<NativeType>(value.index());
}

std::string DescribeCall(std::string_view method, const NativeArgs& args) {
    std::string text(method);
    text += '(';
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text += ", ";
        text += NativeTypeName(TypeOf(args[i]));
    }
    text += ')';
    return text;
}

void NativeBundle::Put(std::string key, NativeBundleValue value) {
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&key](const Entry& e) { return e.first == key; });
    if (it != entries_.end())
        it->second = std::move(value);
    else
        entries_.emplace_back(std::move(key), std::move(value));
}

// The pointer aims into entries_, so a later Put of a new key may invalidate it.
const NativeBundleValue* NativeBundle::Find(std::string_view key) const {
    for (const Entry& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

std::string NativeObject::className() const {
    return instance_ ? instance_->ClassName() : std::string();
}

NativeValue NativeObject::Call(std::string_view method, const NativeArgs& args) const {
    if (!instance_) {
        Log::Warning("AndroidBridge: call of " + DescribeCall(method, args) + " on a null native object");
        return {};
    }
    // An engaged but empty result is a method that answered nothing; only nullopt means it does
    // not exist.
    std::optional<NativeValue> result = instance_->Call(method, args);
    if (!result) {
        Log::Warning("AndroidBridge: native object of class '" + instance_->ClassName() + "' has no method " +
                     DescribeCall(method, args));
        return {};
    }
    return std::move(*result);
}

NativeValue NativeObject::Get(std::string_view field) const {
    if (!instance_) {
        Log::Warning("AndroidBridge: read of field '" + std::string(field) + "' on a null native object");
        return {};
    }
    std::optional<NativeValue> result = instance_->GetField(field);
    if (!result) {
        Log::Warning("AndroidBridge: native object of class '" + instance_->ClassName() + "' has no field '" +
                     std::string(field) + "'");
        return {};
    }
    return std::move(*result);
}

// value_ stays empty, so a failure reports both IsEmpty and Failed, and its typed getters give
// their defaults.
NativeValue NativeValue::Failure(std::string message) {
    NativeValue v;
    v.failure_ = std::move(message);
    return v;
}

const std::string& NativeValue::failure() const {
    // Gives the returned reference something lasting to point at when there is no failure.
    static const std::string none;
    return failure_ ? *failure_ : none;
}

}  // namespace engine
