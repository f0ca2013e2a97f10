#include "engine/native/SimulatedAttribution.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/native/NativeAnswer.h"
#include "engine/native/NativeClassNames.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedAndroidBridge.h"

namespace engine {
namespace {

std::string BundleText(const NativeBundleValue& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::string>) return x;
            else if constexpr (std::is_same_v<T, bool>) return x ? "true" : "false";
            else return std::to_string(x);
        },
        v);
}

}  // namespace

std::string SimulatedAttribution::Payload(const AttributionAnswer& answer) {
    nlohmann::ordered_json p;
    switch (answer.kind) {
        case AttributionAnswer::Kind::Organic:
            p["af_status"] = "Organic";
            p["af_message"] = "organic install";
            p["is_first_launch"] = true;
            return p.dump();
        case AttributionAnswer::Kind::NonOrganic:
            p["af_status"] = "Non-organic";
            p["media_source"] = answer.mediaSource;
            if (!answer.campaign.empty()) p["campaign"] = answer.campaign;
            p["is_first_launch"] = true;
            return p.dump();
        case AttributionAnswer::Kind::None:
        case AttributionAnswer::Kind::Fail: return {};
    }
    return {};
}

std::shared_ptr<NativeClass> SimulatedAttribution::MakeClass(const std::shared_ptr<SimulatedAttribution>& self) {
    auto cls = std::make_shared<NativeClass>(native::kAttributionClass);
    const std::shared_ptr<SimulatedAttribution>& plugin = self;  // the bridge keeps the plugin alive
    auto with = [plugin](auto fn) {
        return [plugin, fn](const NativeCall& c) -> NativeValue {
            if (const auto& s = plugin) return fn(*s, c);
            return {};
        };
    };
    using S = SimulatedAttribution;
    cls->Static("initSDK", {NativeType::String, NativeType::String, NativeType::String},
                with([](S& s, const NativeCall& c) {
                    s.hadDevKey_ = !c.String(0).empty();
                    s.appId_ = c.String(1);
                    s.receiver_ = c.String(2);
                    s.initialised_ = true;
                    return NativeValue{};
                }));
    cls->Static("setCustomerUserId", {NativeType::String}, with([](S& s, const NativeCall& c) {
                    s.customerUserId_ = c.String(0);
                    return NativeValue{};
                }));
    cls->Static("startSDK", {}, with([](S& s, const NativeCall&) {
                    s.Start();
                    return NativeValue{};
                }));
    cls->Static("updateServerUninstallToken", {NativeType::String}, with([](S& s, const NativeCall& c) {
                    s.uninstallTokens_.push_back(c.String(0));
                    return NativeValue{};
                }));
    cls->Static("setAdditionalData", {NativeType::Bundle}, with([](S& s, const NativeCall& c) {
                    for (const auto& [k, v] : c.Bundle(0).entries()) s.additionalData_.emplace_back(k, BundleText(v));
                    return NativeValue{};
                }));
    cls->Static("startAdRevenue", {NativeType::String}, with([](S& s, const NativeCall& c) {
                    s.adRevenueModules_.push_back(c.String(0));
                    return NativeValue{};
                }));
    cls->Static("attributeAndOpenStore", {NativeType::String, NativeType::String, NativeType::Bundle},
                with([](S& s, const NativeCall& c) {
                    std::string link = "https://play.google.com/store/apps/details?id=" + c.String(0);
                    if (!c.String(1).empty()) link += "&referrer=campaign%3D" + c.String(1);
                    s.storeClicks_.push_back(link);
                    if (!s.receiver_.empty()) MainThread::SendMessage(s.receiver_, "onOpenStoreLinkGenerated", link);
                    Platform::urls().Open(link);
                    return NativeValue{};
                }));
    cls->Static("getAppsFlyerId", {}, with([](S& s, const NativeCall&) { return NativeValue(s.options_.deviceId); }));
    return cls;
}

void SimulatedAttribution::Start() {
    if (!initialised_) {
        Log::Warning("AttributionSdk :: startSDK :: called before initSDK; nothing is measured");
        return;
    }
    ++starts_;
    if (starts_ > 1) return;  // the SDK reports the install once per run
    Send(options_.delay);
}

void SimulatedAttribution::AnswerAgain() {
    Send(0);
}

void SimulatedAttribution::Send(double delay) const {
    if (receiver_.empty()) return;
    const AttributionAnswer& a = options_.answer;
    if (a.kind == AttributionAnswer::Kind::None) return;
    std::string method = a.kind == AttributionAnswer::Kind::Fail ? "onConversionDataFail" : "onConversionDataSuccess";
    std::string argument = a.kind == AttributionAnswer::Kind::Fail ? "simulated attribution failure" : Payload(a);
    native::AnswerLater(delay, receiver_, method, argument);
}

}  // namespace engine
