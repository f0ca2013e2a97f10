#pragma once
// The Android bridge of the desktop and headless builds: native classes are C++ stand-ins
// that register themselves under their Java class names (the simulated analytics sink, the
// remote-configuration component...).
//
//     auto analytics = std::make_shared<engine::NativeClass>("com.example.analytics.Bridge");
//     analytics->Static("logEvent", {engine::NativeType::String}, [](const engine::NativeCall& c) {
//         Record(c.String(0));
//         return engine::NativeValue{};
//     });
//     bridge.Register(analytics);
//
// A native method that throws is reported as an error line and answers NativeValue::Failure.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/IAndroidBridge.h"

namespace engine {

// The arguments of one call; their types already match the method's signature.
struct NativeCall {
    const NativeArgs& args;
    const std::string& String(std::size_t i) const { return std::get<std::string>(args.at(i)); }
    bool Bool(std::size_t i) const { return std::get<bool>(args.at(i)); }
    std::int32_t Int(std::size_t i) const { return std::get<std::int32_t>(args.at(i)); }
    std::int64_t Long(std::size_t i) const { return std::get<std::int64_t>(args.at(i)); }
    float Float(std::size_t i) const { return std::get<float>(args.at(i)); }
    double Double(std::size_t i) const { return std::get<double>(args.at(i)); }
    const NativeBundle& Bundle(std::size_t i) const { return std::get<NativeBundle>(args.at(i)); }
};

using NativeMethod = std::function<NativeValue(const NativeCall&)>;

// Methods by name and signature, with their values for fields.
class NativeMembers {
public:
    void AddMethod(std::string name, std::vector<NativeType> signature, NativeMethod fn);
    void SetField(std::string name, NativeValue value) { fields_[std::move(name)] = std::move(value); }
    // nullopt when no method has this name and these argument types. `where` names the call in
    // the error line of a method that throws.
    std::optional<NativeValue> Invoke(std::string_view name, const NativeArgs& args,
                                      std::string_view where) const;
    std::optional<NativeValue> Field(std::string_view name) const;

private:
    struct Method {
        std::string name;
        std::vector<NativeType> signature;
        NativeMethod fn;
    };
    std::vector<Method> methods_;
    std::map<std::string, NativeValue, std::less<>> fields_;
};

class NativeClass {
public:
    explicit NativeClass(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    NativeClass& Static(std::string method, std::vector<NativeType> signature, NativeMethod fn) {
        statics_.AddMethod(std::move(method), std::move(signature), std::move(fn));
        return *this;
    }
    NativeClass& StaticField(std::string field, NativeValue value) {
        statics_.SetField(std::move(field), std::move(value));
        return *this;
    }
    const NativeMembers& statics() const { return statics_; }

private:
    std::string name_;
    NativeMembers statics_;
};

// A native object made by a simulated class (returned from one of its methods).
class SimulatedNativeObject final : public INativeInstance {
public:
    explicit SimulatedNativeObject(std::string className) : className_(std::move(className)) {}

    SimulatedNativeObject& Method(std::string name, std::vector<NativeType> signature, NativeMethod fn) {
        members_.AddMethod(std::move(name), std::move(signature), std::move(fn));
        return *this;
    }
    SimulatedNativeObject& SetField(std::string name, NativeValue value) {
        members_.SetField(std::move(name), std::move(value));
        return *this;
    }

    const std::string& ClassName() const override { return className_; }
    std::optional<NativeValue> Call(std::string_view method, const NativeArgs& args) override;
    std::optional<NativeValue> GetField(std::string_view field) const override {
        return members_.Field(field);
    }

private:
    std::string className_;
    NativeMembers members_;
};

class SimulatedAndroidBridge final : public IAndroidBridge {
public:
    // Replaces a class registered under the same name.
    void Register(std::shared_ptr<NativeClass> nativeClass);
    bool Unregister(std::string_view className);
    std::shared_ptr<NativeClass> Find(std::string_view className) const;

    bool HasClass(std::string_view className) const override { return Find(className) != nullptr; }
    NativeValue CallStatic(std::string_view className, std::string_view method,
                           const NativeArgs& args = {}) override;
    NativeValue GetStatic(std::string_view className, std::string_view field) override;

private:
    std::map<std::string, std::shared_ptr<NativeClass>, std::less<>> classes_;
};

}  // namespace engine
