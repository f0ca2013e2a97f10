#include "sdk/tracking/AdImpressionTracker.h"

#include "engine/core/FieldJson.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/http/HttpClient.h"
#include "engine/prefs/PlayerPrefs.h"
#include "sdk/tracking/AppsFlyerProvider.h"
#include "sdk/tracking/ConversionReporter.h"
#include "sdk/tracking/SdkHost.h"
#include "services/framework/WebRequestProcessor.h"

namespace sdk {
namespace {

using nlohmann::json;

constexpr const char* kTag = "AdImpressionTracker :: ";

std::string& ServerUrl() {
    static std::string url = AdImpressionTracker::kDefaultServer;
    return url;
}

std::string UnixSecondsText() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

// Compact JSON; text that is not valid UTF-8 is replaced rather than refused.
std::string Dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

bool AdImpressionTracker::SetServerBaseUrl(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    ServerUrl() = url;
    bool http = url.starts_with("http://") || url.starts_with("https://");
    if (!http)
        engine::Log::Warning(std::string(kTag) + "SetServerBaseUrl :: '" + url +
                             "' is not an http(s) address; every send will fail until it is changed");
    return http;
}

const std::string& AdImpressionTracker::ServerBaseUrl() {
    return ServerUrl();
}

std::string AdImpressionTracker::FormatRevenue(double value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::optional<double> AdImpressionTracker::ParseRevenue(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        negative = true;
        text = text.substr(1, text.size() - 2);
    }
    std::string digits;
    for (char c : text)
        if (c != ',') digits += c;
    std::string_view d = digits;
    if (!d.empty() && (d.front() == '+' || d.front() == '-')) {
        if (negative) return std::nullopt;
        negative = d.front() == '-';
        d.remove_prefix(1);
    }
    if (d.empty() || !(std::isdigit(static_cast<unsigned char>(d.front())) || d.front() == '.'))
        return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(d.data(), d.data() + d.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != d.data() + d.size() || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

void AdImpressionTracker::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::State(v, "failCount", failCount);
    engine::State(v, "impressionSending", impressionSending);
    engine::State(v, "revenueFloors", revenueFloors);
    engine::State(v, "actualFloor", actualFloor);
    engine::State(v, "lifetimeRevenue", lifetimeRevenue);
    int pending = static_cast<int>(impressionList.size());
    engine::State(v, "pendingRecords", pending);
}

void AdImpressionTracker::Initialize() {
    GetLifetimeRevenue();
    DeserializeImpressions();
    initialized_ = true;
    if (!impressionSending) StartSending();
}

void AdImpressionTracker::OnEnable() {
    // A tracker switched back on picks its queue up again.
    if (initialized_ && !impressionList.empty()) StartSending();
}

void AdImpressionTracker::OnDisable() {
    // A request in flight is cancelled with the loop; its record stays at the head and is sent
    // again, which at-least-once delivery allows.
    StopCoroutine(sendLoop_);
    sendLoop_ = {};
    impressionSending = false;
    SaveSentCount();
}

void AdImpressionTracker::OnDestroy() {
    SaveSentCount();
}

void AdImpressionTracker::OnApplicationPause(bool paused) {
    if (paused) SaveSentCount();
}

void AdImpressionTracker::StartSending() {
    if (!isActiveAndEnabled() || sendLoop_.IsRunning()) return;
    sendLoop_ = StartCoroutine(SendingImpressionData());
}

void AdImpressionTracker::GetLifetimeRevenue() {
    lifetimeRevenue = 0;
    if (!engine::PlayerPrefs::HasKey(kLifetimeRevenueKey)) return;
    if (auto value = ParseRevenue(engine::PlayerPrefs::GetString(kLifetimeRevenueKey)))
        lifetimeRevenue = *value;
}

void AdImpressionTracker::SaveLifetimeRevenue() {
    engine::PlayerPrefs::SetString(kLifetimeRevenueKey, FormatRevenue(lifetimeRevenue));
}

void AdImpressionTracker::DeserializeImpressions() {
    impressionList.clear();
    storedSent_ = 0;
    if (!engine::PlayerPrefs::HasKey(kListKey)) return;
    json parsed;
    try {
        std::string stored = engine::PlayerPrefs::GetString(kListKey);
        if (engine::JsonNestingExceeds(stored)) throw std::runtime_error("nested deeper than 128 levels");
        parsed = json::parse(stored);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(kTag) +
                           "DeserializeImpressions :: Can't Deserialize impression list :: " + e.what());
        return;
    }
    if (!parsed.is_array()) return;
    std::int32_t sent = std::max(0, engine::PlayerPrefs::GetInt(kSentKey, 0));
    if (static_cast<std::size_t>(sent) > parsed.size()) {
        // Every rewrite of the list clears the mark, so a mark past its end was not made for this
        // list: which of its records the server took is unknown, and each is sent again rather
        // than lost.
        engine::Log::Warning(std::string(kTag) + "DeserializeImpressions :: " + std::to_string(sent) +
                             " records marked sent but only " + std::to_string(parsed.size()) +
                             " stored; the mark is ignored and every stored record is sent");
        sent = 0;
    }
    std::size_t dropped = 0;
    for (std::size_t i = static_cast<std::size_t>(sent); i < parsed.size(); ++i) {
        if (parsed[i].is_object())
            impressionList.push_back(MakePending(parsed[i]));
        else
            ++dropped;
    }
    // The accepted ones are still at the head of the stored list until its next rewrite.
    storedSent_ = sent;
    sentSavedAt_ = engine::Time::unscaledTime();
    if (dropped > 0)
        engine::Log::Warning(std::string(kTag) + "DeserializeImpressions :: dropped " +
                             std::to_string(dropped) + " stored entries that are not impression records");
}

void AdImpressionTracker::SerializeImpressions(bool forceSave) {
    if (impressionList.empty()) {
        engine::PlayerPrefs::DeleteKey(kListKey);
    } else {
        std::size_t size = 2;
        for (const Pending& r : impressionList) size += r.json.size() + 1;
        std::string text;
        text.reserve(size);
        text += '[';
        for (const Pending& r : impressionList) {
            if (text.size() > 1) text += ',';
            text += r.json;
        }
        text += ']';
        engine::PlayerPrefs::SetString(kListKey, text);
    }
    engine::PlayerPrefs::DeleteKey(kSentKey);
    storedSent_ = 0;
    sentDirty_ = false;
    sentSavedAt_ = engine::Time::unscaledTime();
    if (forceSave) engine::PlayerPrefs::Save();
}

void AdImpressionTracker::MarkHeadSent() {
    impressionList.pop_front();
    if (impressionList.empty()) {
        engine::PlayerPrefs::DeleteKey(kListKey);
        engine::PlayerPrefs::DeleteKey(kSentKey);
        storedSent_ = 0;
        sentDirty_ = false;
        return;
    }
    ++storedSent_;
    sentDirty_ = true;
    if (engine::Time::unscaledTime() - sentSavedAt_ >= kSentSaveInterval) SaveSentCount();
}

void AdImpressionTracker::SaveSentCount() {
    if (!sentDirty_) return;
    engine::PlayerPrefs::SetInt(kSentKey, storedSent_);
    sentDirty_ = false;
    sentSavedAt_ = engine::Time::unscaledTime();
}

void AdImpressionTracker::TrackImpression(const json& impressionDict, const std::string& adMediation,
                                          std::optional<double> revenue) {
    if (impressionDict.is_null()) return;
    if (!impressionDict.is_object()) {
        engine::Log::Warning(std::string(kTag) + "TrackImpression :: the impression is a " +
                             impressionDict.type_name() + ", not a record; ignored");
        return;
    }
    IncreaseLifetimeRevenue(revenue);
    json record = impressionDict;
    AddFieldsToImpressionData(record, adMediation);
    impressionList.push_back(MakePending(record));
    SerializeImpressions(true);
    if (!impressionSending) StartSending();
}

void AdImpressionTracker::IncreaseLifetimeRevenue(std::optional<double> revenue) {
    if (revenue && std::isfinite(*revenue)) {
        lifetimeRevenue += *revenue;
    } else if (revenue) {
        engine::Log::Warning(std::string(kTag) +
                             "IncreaseLifetimeRevenue :: a revenue that is not a number was ignored");
    }
    if (ConversionReporter* reporter = ConversionReporter::Instance())
        reporter->UpdateConversionValue(lifetimeRevenue);
    while (actualFloor >= 0 && static_cast<std::size_t>(actualFloor) < revenueFloors.size() &&
           lifetimeRevenue > revenueFloors[static_cast<std::size_t>(actualFloor)]) {
        std::string name =
            "ad_revenue_over_" + FormatRevenue(revenueFloors[static_cast<std::size_t>(actualFloor)]);
        std::replace(name.begin(), name.end(), '.', '_');
        ++actualFloor;
        SdkHost::Get().LogEventOnce(name);
    }
    SaveLifetimeRevenue();
}

void AdImpressionTracker::AddFieldsToImpressionData(json& impressionData, const std::string& adMediation) {
    impressionData["ad_mediation"] = adMediation;
    impressionData["app_id"] = SdkHost::Get().GetLocalParameter("appId");
    impressionData["appsflyer_id"] = AppsFlyerProvider::GetAppsFlyerId();
    impressionData["server_version"] = ServerVersion;
    impressionData["event_timestamp"] = UnixSecondsText();
}

AdImpressionTracker::Pending AdImpressionTracker::MakePending(json& record) {
    record.erase("request_timestamp");
    auto mediation = record.find("ad_mediation");
    bool moPub =
        mediation != record.end() && mediation->is_string() && mediation->get<std::string>() == "MoPub";
    return {Dump(record), moPub};
}

std::string AdImpressionTracker::AddRequestTimestampToImpressionData(const std::string& impressionData) {
    // impressionData is a compact object without the key, so the key can lead it.
    std::string body = "{\"request_timestamp\":\"" + UnixSecondsText() + "\"";
    if (impressionData.size() > 2) body += ',';
    body.append(impressionData, 1, std::string::npos);
    return body;
}

float AdImpressionTracker::TimeForNextRetry() {
    failCount += 1;
    return failCount * failCount * failCount;
}

engine::Routine AdImpressionTracker::SendingImpressionData() {
    impressionSending = true;
    while (!impressionList.empty()) {
        const Pending& head = impressionList.front();
        engine::HttpRequest request;
        request.method = "POST";
        request.url = (head.moPub ? MoPubServerApi() : IronSourceServerApi()) + ServerVersion;
        request.headers = {{"Content-Type", "application/json"}};
        request.body = AddRequestTimestampToImpressionData(head.json);
        engine::HttpResponse response = co_await Talvik::Web::WebRequestProcessor::Fetch(std::move(request));

        if (response.error != engine::HttpError::None || response.status != 200) {
            float wait = TimeForNextRetry();
            std::string why =
                response.error != engine::HttpError::None
                    ? std::string(engine::HttpErrorName(response.error)) + ": " + response.errorText
                    : "HTTP " + std::to_string(response.status);
            engine::Log::Warning(std::string(kTag) + "SendingImpressionData :: not accepted (" + why +
                                 "), next attempt in " + FormatRevenue(wait) + " s");
            SaveSentCount();
            co_await engine::WaitSeconds{wait};
            continue;
        }

        failCount = 0;
        try {
            json answer = json::parse(response.body);
            if (!answer.is_object())
                throw std::runtime_error("the answer is a JSON " + std::string(answer.type_name()) +
                                         ", not an object");
            if (!answer.contains("status")) throw std::runtime_error("the answer has no \"status\"");
            const json& status = answer["status"];
            if (!status.is_string() || status.get<std::string>() != "ok") {
                const json* message = answer.contains("message") ? &answer["message"] : nullptr;
                std::string text = message == nullptr     ? ""
                                   : message->is_string() ? message->get<std::string>()
                                                          : Dump(*message);
                engine::Log::Error(std::string(kTag) + "SendingImpressionData :: Server Error :: " + text);
            } else {
                engine::Log::Info(std::string(kTag) + "SendingImpressionData :: OK");
            }
        } catch (const std::exception& e) {
            engine::Log::Error(std::string(kTag) +
                               "SendingImpressionData :: Can't Deserialize server response :: " + e.what());
        }
        MarkHeadSent();
    }
    impressionSending = false;
}

}  // namespace sdk
