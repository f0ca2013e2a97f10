#include "engine/platform/SimulatedAndroidBridge.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

namespace engine {

void NativeMembers::AddMethod(std::string name, std::vector<NativeType> signature, NativeMethod fn) {
    auto same = [&](const Method& m) { return m.name == name && m.signature == signature; };
    std::erase_if(methods_, same);
    methods_.push_back({std::move(name), std::move(signature), std::move(fn)});
}

std::optional<NativeValue> NativeMembers::Invoke(std::string_view name, const NativeArgs& args,
                                                 std::string_view where) const {
    for (const Method& m : methods_) {
        if (m.name != name || m.signature.size() != args.size()) continue;
        bool match = true;
        for (std::size_t i = 0; i < args.size() && match; ++i) match = TypeOf(args[i]) == m.signature[i];
        if (!match) continue;
        NativeMethod fn = m.fn;  // the method may add methods to this table
        try {
            return fn(NativeCall{args});
        } catch (const std::exception& e) {
            Log::Error("AndroidBridge: " + std::string(where) + " threw: " + e.what());
            return NativeValue::Failure(e.what());
        } catch (...) {
            Log::Error("AndroidBridge: " + std::string(where) + " threw");
            return NativeValue::Failure("unknown native exception");
        }
    }
    return std::nullopt;
}

std::optional<NativeValue> NativeMembers::Field(std::string_view name) const {
    auto it = fields_.find(name);
    if (it == fields_.end()) return std::nullopt;
    return it->second;
}

std::optional<NativeValue> SimulatedNativeObject::Call(std::string_view method, const NativeArgs& args) {
    return members_.Invoke(method, args, className_ + "." + DescribeCall(method, args));
}

void SimulatedAndroidBridge::Register(std::shared_ptr<NativeClass> nativeClass) {
    if (!nativeClass || nativeClass->name().empty()) {
        Log::Warning("AndroidBridge: a native class without a name was not registered");
        return;
    }
    std::string name = nativeClass->name();
    classes_[std::move(name)] = std::move(nativeClass);
}

bool SimulatedAndroidBridge::Unregister(std::string_view className) {
    auto it = classes_.find(className);
    if (it == classes_.end()) return false;
    classes_.erase(it);
    return true;
}

std::shared_ptr<NativeClass> SimulatedAndroidBridge::Find(std::string_view className) const {
    auto it = classes_.find(className);
    return it != classes_.end() ? it->second : nullptr;
}

NativeValue SimulatedAndroidBridge::CallStatic(std::string_view className, std::string_view method,
                                               const NativeArgs& args) {
    // Held for the call: the method may unregister its own class.
    std::shared_ptr<NativeClass> c = Find(className);
    std::string call = std::string(className) + "." + DescribeCall(method, args);
    if (!c) {
        Log::Warning("AndroidBridge: no native class '" + std::string(className) + "' for " + call);
        return {};
    }
    std::optional<NativeValue> result = c->statics().Invoke(method, args, call);
    if (!result) {
        Log::Warning("AndroidBridge: native class '" + c->name() + "' has no static method " +
                     DescribeCall(method, args));
        return {};
    }
    return std::move(*result);
}

NativeValue SimulatedAndroidBridge::GetStatic(std::string_view className, std::string_view field) {
    std::shared_ptr<NativeClass> c = Find(className);
    if (!c) {
        Log::Warning("AndroidBridge: no native class '" + std::string(className) + "' for the field '" +
                     std::string(field) + "'");
        return {};
    }
    std::optional<NativeValue> result = c->statics().Field(field);
    if (!result) {
        Log::Warning("AndroidBridge: native class '" + c->name() + "' has no static field '" +
                     std::string(field) + "'");
        return {};
    }
    return std::move(*result);
}

}  // namespace engine
