#include "engine/native/SimulatedCrashReporting.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Time.h"
#include "engine/native/NativeClassNames.h"
#include "engine/native/SecretMask.h"
#include "engine/platform/SimulatedAndroidBridge.h"

namespace engine {

std::shared_ptr<NativeClass> SimulatedCrashReporting::MakeClass(const std::shared_ptr<SimulatedCrashReporting>& self) {
    auto cls = std::make_shared<NativeClass>(native::kCrashReportingClass);
    const std::shared_ptr<SimulatedCrashReporting>& plugin = self;  // the bridge keeps the plugin alive
    cls->Static("log", {NativeType::String}, [plugin](const NativeCall& c) {
        if (const auto& s = plugin) s->Log(c.String(0));
        return NativeValue{};
    });
    cls->Static("setCrashlyticsCollectionEnabled", {NativeType::Bool}, [plugin](const NativeCall& c) {
        if (const auto& s = plugin) s->SetCollectionEnabled(c.Bool(0));
        return NativeValue{};
    });
    return cls;
}

void SimulatedCrashReporting::Log(const std::string& text) {
    nlohmann::ordered_json line{{"time", std::round(Time::unscaledTime() * 1000.0) / 1000.0},
                                {"message", SecretMask::Mask(text)}};
    std::string s = line.dump();
    if (!enabled_.has_value()) {
        buffered_.push_back(std::move(s));
        if (buffered_.size() > kBufferedLines) buffered_.pop_front();
    } else if (*enabled_) {
        file_.Write(s);
    }
}

void SimulatedCrashReporting::SetCollectionEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled)
        for (const std::string& s : buffered_) file_.Write(s);
    buffered_.clear();
}

}  // namespace engine
