/*
 * Turns analytics calls into JSON lines in a file. MakeClass registers the static methods; each
 * lambda starts a line with Line, adds any arguments and hands the text to Record, which counts
 * and writes it. Bundles go through BundleJson, which DescribeBundle shares, so both show the same
 * form. Only getAppInstanceId also sends an answer, after a set delay.
 */
#include "engine/native/SimulatedNativeAnalytics.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/Time.h"
#include "engine/native/NativeAnswer.h"
#include "engine/native/NativeClassNames.h"
#include "engine/native/SecretMask.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/SimulatedAndroidBridge.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// A float as the shortest decimal that reads back as it, not as its widened double.
Json FloatJson(float f) {
    char buffer[32];
    // The shortest round-trip form of 0.1f is "0.1", which strtod reads as the double 0.1; plain
    // widening would print 0.10000000149011612. to_chars writes no terminator, so strtod needs the
    // one added below.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    *result.ptr = '\0';
    return Json(std::strtod(buffer, nullptr));
}

Json ValueJson(const NativeBundleValue& v) {
    return std::visit(
        [](const auto& x) -> Json {
            using T = std::decay_t<decltype(x)>;
            // The choice is made per type at compile time: text is masked, a float goes through
            // FloatJson and other types convert directly. Without the float branch the library
            // would widen the number to a double.
            if constexpr (std::is_same_v<T, std::string>) return SecretMask::Mask(x);
            else if constexpr (std::is_same_v<T, float>) return FloatJson(x);
            else return Json(x);
        },
        v);
}

Json BundleJson(const NativeBundle& bundle) {
    Json out = Json::object();
    // Keys are masked too; if two keys mask to the same text they share one member, and the later
    // value wins.
    for (const auto& [key, value] : bundle.entries())
        out[SecretMask::Mask(key)] = Json{{"type", NativeTypeName(TypeOf(value))}, {"value", ValueJson(value)}};
    return out;
}

Json Line(const char* method) {
    Json line;
    // Rounded to milliseconds: 1.2504 s becomes 1250.4, then 1250, then 1.25.
    line["time"] = std::round(Time::unscaledTime() * 1000.0) / 1000.0;
    line["method"] = method;
    return line;
}

}  // namespace

SimulatedNativeAnalytics::SimulatedNativeAnalytics(std::string eventsFile, bool append, std::string appInstanceId,
                                                   double idLatency)
    : file_(std::move(eventsFile), append), appInstanceId_(std::move(appInstanceId)), idLatency_(idLatency) {}

std::string SimulatedNativeAnalytics::DescribeBundle(const NativeBundle& bundle) {
    return BundleJson(bundle).dump();
}

void SimulatedNativeAnalytics::Record(const std::string& line) {
    ++calls_;
    file_.Write(line);
}

std::shared_ptr<NativeClass> SimulatedNativeAnalytics::MakeClass(const std::shared_ptr<SimulatedNativeAnalytics>& self) {
    auto cls = std::make_shared<NativeClass>(native::kAnalyticsClass);
    const std::shared_ptr<SimulatedNativeAnalytics>& plugin = self;  // the bridge keeps the plugin alive
    cls->Static("logEvent", {NativeType::String}, [plugin](const NativeCall& c) {
        if (const auto& s = plugin) {
            Json line = Line("logEvent");
            line["event"] = SecretMask::Mask(c.String(0));
            s->Record(line.dump());
        }
        return NativeValue{};
    });
    // Same name, other signature: this form writes a "parameters" member even when the bundle is
    // empty, the one above leaves it out.
    cls->Static("logEvent", {NativeType::String, NativeType::Bundle}, [plugin](const NativeCall& c) {
        if (const auto& s = plugin) {
            Json line = Line("logEvent");
            line["event"] = SecretMask::Mask(c.String(0));
            line["parameters"] = BundleJson(c.Bundle(1));
            s->Record(line.dump());
        }
        return NativeValue{};
    });
    cls->Static("setUserProperty", {NativeType::String, NativeType::String}, [plugin](const NativeCall& c) {
        if (const auto& s = plugin) {
            Json line = Line("setUserProperty");
            line["name"] = SecretMask::Mask(c.String(0));
            line["value"] = SecretMask::Mask(c.String(1));
            s->Record(line.dump());
        }
        return NativeValue{};
    });
    cls->Static("setConsent", {NativeType::Bool}, [plugin](const NativeCall& c) {
        if (const auto& s = plugin) {
            Json line = Line("setConsent");
            line["consent"] = c.Bool(0);
            s->Record(line.dump());
        }
        return NativeValue{};
    });
    cls->Static("getAppInstanceId", {}, [plugin](const NativeCall&) {
        if (const auto& s = plugin) {
            // Recorded at once, so the line carries the time of the request, not of the answer.
            s->Record(Line("getAppInstanceId").dump());
            std::string id = s->appInstanceId_;
            native::AnswerLater(s->idLatency_, native::kAppInstanceIdReceiver, "AppInstanceIdReceived", id);
        }
        return NativeValue{};
    });
    return cls;
}

}  // namespace engine
