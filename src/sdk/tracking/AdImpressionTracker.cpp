/*
 * Keeps a durable queue of revenue records and posts them one at a time from a single coroutine.
 * TrackImpression adds revenue to the lifetime total, stamps a copy of the impression, appends it
 * to impressionList and stores the list before the loop is started. The loop sends the front
 * record, lets JudgeAnswer classify the reply, then removes, retries or sets aside that record.
 * The deque, the stored list and the sent count must agree, so removals go through MarkHeadSent
 * and rewrites through SerializeImpressions. Initialize must run before TrackImpression, otherwise
 * the first tracked record overwrites the queue and the total left by the previous run.
 */
#include "sdk/tracking/AdImpressionTracker.h"

#include "engine/core/FieldJson.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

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

// Accepted and SetAside reasons from JudgeAnswer start with this text, and the send loop cuts
// exactly its length off before storing a reason. Change those places together.
constexpr const char* kTag = "AdImpressionTracker :: ";

// A function-local static is built on first use, so a setting made during another file's static
// initialisation still finds it constructed.
std::string& ServerUrl() {
    static std::string url = AdImpressionTracker::kDefaultServer;
    return url;
}

double& RequestTimeoutSeconds() {
    static double seconds = AdImpressionTracker::kDefaultRequestTimeout;
    return seconds;
}

// 128 random bits as hex. Not from the engine's generator: a seeded run would hand two installs
// the same ids, and the server keeps one row per id.
std::string NewRecordId() {
    // The engine is seeded once and then advanced, so successive ids come from one sequence. The
    // clock value is mixed in so that the seed does not depend on random_device alone.
    static std::random_device device;
    static std::mt19937_64 bits(
        (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Two 64-bit values at 16 hex digits each make 32 characters, plus the terminating zero. The
    // zero padding in the format keeps the length fixed when a value has leading zeros.
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(bits()),
                  static_cast<unsigned long long>(bits()));
    return text;
}

// The numeric form, used for "set_aside_at". The timestamps inside records and request bodies are
// strings and come from UnixSecondsText.
std::int64_t UnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// `sent` doubles as the index of the first pending entry: with 5 stored entries and sent = 2,
// entries 2, 3 and 4 are still to be delivered. sent equal to the list's size is valid and means
// nothing is pending.
struct ParsedQueue {
    json list = json::array();  // every stored entry
    std::int32_t sent = 0;      // the accepted ones at its head
    bool sentPastEnd = false;
};

// The stored queue and its sent mark; throws when the stored text cannot be read.
ParsedQueue ParseStoredQueue() {
    ParsedQueue q;
    if (!engine::PlayerPrefs::HasKey(AdImpressionTracker::kListKey)) return q;
    std::string stored = engine::PlayerPrefs::GetString(AdImpressionTracker::kListKey);
    // Checked before parsing, so deeply nested text is refused early. The throw takes the same
    // path as a syntax error, and both callers catch it.
    if (engine::JsonNestingExceeds(stored)) throw std::runtime_error("nested deeper than 128 levels");
    json parsed = json::parse(stored);
    // Valid JSON of another type counts as an empty queue, not as an error, so it is not set
    // aside.
    if (!parsed.is_array()) return q;
    q.list = std::move(parsed);
    // A negative stored count is clamped to 0, which keeps the unsigned comparison below and the
    // callers' start index meaningful.
    q.sent = std::max(0, engine::PlayerPrefs::GetInt(AdImpressionTracker::kSentKey, 0));
    if (static_cast<std::size_t>(q.sent) > q.list.size()) {
        q.sentPastEnd = true;
        q.sent = 0;
    }
    return q;
}

std::string UnixSecondsText() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

// Compact JSON; text that is not valid UTF-8 is replaced rather than refused.
std::string Dump(const json& value) {
    // With the library's default strict handler, dump throws on invalid UTF-8. Replacing the bad
    // bytes lets a record with a damaged string still be stored and sent.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

// Every trailing slash goes, because the path constants begin with one and the joined address
// would otherwise contain "//send-data/". The scheme test is case-sensitive, so an upper-case
// scheme gets the warning too.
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

// to_chars gives the shortest text that reads back as the same double and ignores the locale, so
// 0.1 becomes "0.1" and 8 becomes "8". The stored total therefore survives a save and load
// unchanged.
std::string AdImpressionTracker::FormatRevenue(double value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Normalises the text by hand, then requires from_chars to consume all that is left. " (1,234.5) "
// loses its blanks and parentheses, then its comma, parses as 1234.5 and returns -1234.5. Commas
// are dropped wherever they stand, so "1,2,3" reads as 123.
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
    // from_chars does not accept a leading plus, so the sign is taken off here. A sign inside
    // parentheses, as in "(-5)", would state the sign twice and is refused.
    if (!d.empty() && (d.front() == '+' || d.front() == '-')) {
        if (negative) return std::nullopt;
        negative = d.front() == '-';
        d.remove_prefix(1);
    }
    // Without this test from_chars would take a second minus, as in "--5", and words such as "inf"
    // or "nan".
    if (d.empty() || !(std::isdigit(static_cast<unsigned char>(d.front())) || d.front() == '.'))
        return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(d.data(), d.data() + d.size(), value, std::chars_format::general);
    // Refuses a number out of range ("1e999"), trailing text ("1.5x") and a lone ".".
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
    // A local copy: the visitor sees the queue's length, and writing to this field would not alter
    // the queue.
    int pending = static_cast<int>(impressionList.size());
    engine::State(v, "pendingRecords", pending);
}

// The queue is loaded before initialized_ is set, so an OnEnable that comes earlier starts no
// loop. With an empty queue the started loop ends without sending.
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
    // Clearing the handle and the flag lets OnEnable or the next TrackImpression start a new loop.
    // The stopped coroutine never reaches its own last line, so impressionSending has to be reset
    // here.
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

// Does nothing while disabled or while a loop runs, so callers may call it freely. Records tracked
// on a disabled tracker are still stored and wait for OnEnable.
void AdImpressionTracker::StartSending() {
    if (!isActiveAndEnabled() || sendLoop_.IsRunning()) return;
    sendLoop_ = StartCoroutine(SendingImpressionData());
}

// A missing or unreadable stored total counts as 0.
void AdImpressionTracker::GetLifetimeRevenue() {
    lifetimeRevenue = 0;
    if (!engine::PlayerPrefs::HasKey(kLifetimeRevenueKey)) return;
    if (auto value = ParseRevenue(engine::PlayerPrefs::GetString(kLifetimeRevenueKey)))
        lifetimeRevenue = *value;
}

void AdImpressionTracker::SaveLifetimeRevenue() {
    engine::PlayerPrefs::SetString(kLifetimeRevenueKey, FormatRevenue(lifetimeRevenue));
}

// Rebuilds impressionList from the store, skipping the accepted head. If 5 records are stored and
// 2 are marked sent, 3 become pending and storedSent_ stays 2, because later acceptances count on
// from there.
void AdImpressionTracker::DeserializeImpressions() {
    impressionList.clear();
    storedSent_ = 0;
    ParsedQueue q;
    try {
        q = ParseStoredQueue();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(kTag) +
                           "DeserializeImpressions :: Can't Deserialize impression list :: " + e.what());
        // The text may still hold records a person can recover; the next write replaces it.
        SetAside({{"reason", std::string("the stored queue could not be read: ") + e.what()},
                  {"set_aside_at", UnixSeconds()},
                  {"text", engine::PlayerPrefs::GetString(kListKey)}});
        return;
    }
    json& parsed = q.list;
    std::int32_t sent = q.sent;
    if (q.sentPastEnd) {
        // Every rewrite of the list clears the mark, so a mark past its end was not made for this
        // list: which of its records the server took is unknown, and each is sent again rather
        // than lost.
        engine::Log::Warning(std::string(kTag) + "DeserializeImpressions :: " +
                             std::to_string(engine::PlayerPrefs::GetInt(kSentKey, 0)) +
                             " records marked sent but only " + std::to_string(parsed.size()) +
                             " stored; the mark is ignored and every stored record is sent");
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

// Makes the stored list equal to impressionList, which no longer holds accepted records. The sent
// mark must go in the same step: left in place, it would make the next start skip that many
// undelivered records.
void AdImpressionTracker::SerializeImpressions(bool forceSave) {
    if (impressionList.empty()) {
        engine::PlayerPrefs::DeleteKey(kListKey);
    } else {
        // Two brackets plus each text and a comma, one byte more than needed. Reserving avoids
        // repeated reallocation on a long backlog.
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
    // From here the first stored entry is the first pending one, so counting starts again at 0.
    engine::PlayerPrefs::DeleteKey(kSentKey);
    storedSent_ = 0;
    sentDirty_ = false;
    sentSavedAt_ = engine::Time::unscaledTime();
    if (forceSave) engine::PlayerPrefs::Save();
}

// Removes the front record from memory and advances the mark instead of rewriting the list. With 3
// stored records, the first two calls raise storedSent_ to 1 and 2, and the third deletes both
// keys. The deque must not be empty.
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

// Writes only when the count has moved since the last write, so the lifecycle callbacks can call
// it at no cost. It does not call PlayerPrefs::Save; a caller that needs the value on disk at once
// does so itself.
void AdImpressionTracker::SaveSentCount() {
    if (!sentDirty_) return;
    engine::PlayerPrefs::SetInt(kSentKey, storedSent_);
    sentDirty_ = false;
    sentSavedAt_ = engine::Time::unscaledTime();
}

// The revenue is counted before the record is queued, and a call without revenue still queues its
// record. AddFieldsToImpressionData must precede MakePending, which picks the server path from the
// "ad_mediation" it writes.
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
    // Rewrites and flushes the whole queue, which also drops the accepted records still at the
    // head of the stored list.
    SerializeImpressions(true);
    if (!impressionSending) StartSending();
}

void AdImpressionTracker::IncreaseLifetimeRevenue(std::optional<double> revenue) {
    // One NaN or infinity added to the total would stay in it for good and be saved, so only
    // finite values are added. The steps below run even when nothing was added.
    if (revenue && std::isfinite(*revenue)) {
        lifetimeRevenue += *revenue;
    } else if (revenue) {
        engine::Log::Warning(std::string(kTag) +
                             "IncreaseLifetimeRevenue :: a revenue that is not a number was ignored");
    }
    if (ConversionReporter* reporter = ConversionReporter::Instance())
        reporter->UpdateConversionValue(lifetimeRevenue);
    // A loop, because one impression can pass several floors: going from 0.05 to 0.35 logs
    // "ad_revenue_over_0_1", "_0_2" and "_0_3" and leaves actualFloor at 3. The comparison is
    // strict, so a total equal to a floor does not pass it. The floors must be in ascending order,
    // since the loop stops at the first one not exceeded.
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

// Overwrites keys of the same name that the network supplied. The record id is made once here and
// stored with the record, so every resend carries the same id.
void AdImpressionTracker::AddFieldsToImpressionData(json& impressionData, const std::string& adMediation) {
    impressionData["ad_mediation"] = adMediation;
    impressionData["app_id"] = SdkHost::Get().GetLocalParameter("appId");
    impressionData["appsflyer_id"] = AppsFlyerProvider::GetAppsFlyerId();
    impressionData["server_version"] = ServerVersion;
    impressionData["event_timestamp"] = UnixSecondsText();
    impressionData["record_id"] = NewRecordId();
}

// The match is exact and case-sensitive. A record with a missing or non-string "ad_mediation" goes
// to the other server path.
bool AdImpressionTracker::IsMoPubRecord(const json& record) {
    auto mediation = record.find("ad_mediation");
    return mediation != record.end() && mediation->is_string() && mediation->get<std::string>() == "MoPub";
}

// Changes its argument: the timestamp key is erased because each request puts its own in front,
// and a leftover would appear twice in the body.
AdImpressionTracker::Pending AdImpressionTracker::MakePending(json& record) {
    record.erase("request_timestamp");
    return {Dump(record), IsMoPubRecord(record)};
}

// Zero, negative, infinite and NaN values fall back to the default, so a request always has a
// finite, positive limit.
void AdImpressionTracker::SetRequestTimeout(double seconds) {
    RequestTimeoutSeconds() = std::isfinite(seconds) && seconds > 0 ? seconds : kDefaultRequestTimeout;
}

double AdImpressionTracker::RequestTimeout() {
    return RequestTimeoutSeconds();
}

engine::HttpRequest AdImpressionTracker::RecordRequest(const std::string& record, bool moPub) {
    engine::HttpRequest request;
    request.method = "POST";
    request.url = (moPub ? MoPubServerApi() : IronSourceServerApi()) + ServerVersion;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = AddRequestTimestampToImpressionData(record);
    request.timeout = RequestTimeout();
    // Keeps the connection phase from being allowed longer than the whole request.
    request.connectTimeout = std::min(request.connectTimeout, request.timeout);
    return request;
}

// Checks the transport error first, then the status, then the body. Any status other than 200
// outside the 4xx range, including 204 and 503, is a Retry. For Retry and Rejected `why` is a bare
// reason, while the other two verdicts get a full line starting with kTag.
AdImpressionTracker::Verdict AdImpressionTracker::JudgeAnswer(const engine::HttpResponse& response,
                                                              std::string& why) {
    if (response.error != engine::HttpError::None) {
        why = std::string(engine::HttpErrorName(response.error)) + ": " + response.errorText;
        return Verdict::Retry;
    }
    if (response.status != 200) {
        why = "HTTP " + std::to_string(response.status);
        // 408 and 429 are about the moment, not the record.
        bool refused = response.status >= 400 && response.status < 500 && response.status != 408 &&
                       response.status != 429;
        if (!refused) return Verdict::Retry;
        // Parsed without exceptions: a refusal often has no JSON body, and then only the status is
        // reported.
        json answer = json::parse(response.body, nullptr, false);
        if (answer.is_object() && answer.contains("message") && answer["message"].is_string())
            why += " \"" + answer["message"].get<std::string>() + "\"";
        return Verdict::Rejected;
    }
    try {
        json answer = json::parse(response.body);
        if (!answer.is_object())
            throw std::runtime_error("the answer is a JSON " + std::string(answer.type_name()) +
                                     ", not an object");
        if (!answer.contains("status")) throw std::runtime_error("the answer has no \"status\"");
        const json& status = answer["status"];
        // Retrying is no use here, because the server has answered 200. The record leaves the
        // queue with the server's message as its reason; a message that is not a string is kept as
        // JSON text.
        if (!status.is_string() || status.get<std::string>() != "ok") {
            const json* message = answer.contains("message") ? &answer["message"] : nullptr;
            std::string text = message == nullptr     ? ""
                               : message->is_string() ? message->get<std::string>()
                                                      : Dump(*message);
            why = std::string(kTag) + "SendingImpressionData :: Server Error :: " + text;
            return Verdict::SetAside;
        }
    } catch (const std::exception& e) {
        why = std::string(kTag) + "SendingImpressionData :: Can't Deserialize server response :: " + e.what();
        return Verdict::SetAside;
    }
    why = std::string(kTag) + "SendingImpressionData :: OK";
    return Verdict::Accepted;
}

std::vector<json> AdImpressionTracker::SetAsideEntries() {
    std::vector<json> entries;
    if (!engine::PlayerPrefs::HasKey(kSetAsideKey)) return entries;
    std::string text = engine::PlayerPrefs::GetString(kSetAsideKey);
    // Text nested too deeply becomes null and broken text becomes a discarded value. Neither is an
    // array, so both end in the branch that keeps the raw text.
    json parsed = engine::JsonNestingExceeds(text) ? json() : json::parse(text, nullptr, false);
    if (!parsed.is_array()) {
        // Never thrown away: kept as one entry of text, as an unreadable queue is.
        entries.push_back({{"reason", "the stored set-aside list could not be read"}, {"text", text}});
        return entries;
    }
    for (json& e : parsed) entries.push_back(std::move(e));
    return entries;
}

void AdImpressionTracker::StoreSetAsideEntries(const std::vector<json>& entries) {
    if (entries.empty())
        engine::PlayerPrefs::DeleteKey(kSetAsideKey);
    else
        engine::PlayerPrefs::SetString(kSetAsideKey, Dump(json(entries)));
    engine::PlayerPrefs::Save();
}

// Reads, extends and rewrites the whole stored list, so the cost grows with its length.
void AdImpressionTracker::SetAside(json entry) {
    std::vector<json> entries = SetAsideEntries();
    entries.push_back(std::move(entry));
    StoreSetAsideEntries(entries);
}

// Reads the store only and changes neither it nor a live tracker's deque. `error` is written on
// failure alone, so a caller must clear it beforehand to tell the outcomes apart.
std::vector<json> AdImpressionTracker::StoredQueue(std::string* error) {
    std::vector<json> out;
    try {
        ParsedQueue q = ParseStoredQueue();
        for (std::size_t i = static_cast<std::size_t>(q.sent); i < q.list.size(); ++i)
            if (q.list[i].is_object()) out.push_back(std::move(q.list[i]));
    } catch (const std::exception& e) {
        if (error != nullptr) *error = std::string("the stored queue cannot be read: ") + e.what();
    }
    return out;
}

// Expects a non-empty queue, which the send loop guarantees. The id is read before the record is
// moved into the entry, since the log line needs it afterwards.
void AdImpressionTracker::SetHeadAside(const std::string& reason) {
    json record = json::parse(impressionList.front().json, nullptr, false);
    std::string id = record.is_object() && record.contains("record_id") && record["record_id"].is_string()
                         ? record["record_id"].get<std::string>()
                         : std::string("without an id");
    // Stored and flushed before the head is removed. If the app dies in between, the record is in
    // both lists rather than in neither.
    SetAside({{"reason", reason}, {"set_aside_at", UnixSeconds()}, {"record", std::move(record)}});
    headRejections_ = 0;
    // Leaving by being set aside counts as sent, because the mark only says how many stored
    // entries the next start must skip.
    MarkHeadSent();
    // The record is in the set-aside list now: the queue must not send it again after a restart.
    SaveSentCount();
    engine::PlayerPrefs::Save();
    engine::Log::Warning(std::string(kTag) + "SendingImpressionData :: record " + id + " set aside (" +
                         reason + "); `mansion-sim impressions resend` sends it again");
}

// Splices text instead of parsing: {"a":1} becomes {"request_timestamp":"…","a":1}. The copy
// starts at index 1 to skip the opening brace, and an empty object gets no comma.
std::string AdImpressionTracker::AddRequestTimestampToImpressionData(const std::string& impressionData) {
    // impressionData is a compact object without the key, so the key can lead it.
    std::string body = "{\"request_timestamp\":\"" + UnixSecondsText() + "\"";
    if (impressionData.size() > 2) body += ',';
    body.append(impressionData, 1, std::string::npos);
    return body;
}

// Successive failures wait 1, 8, 27 and 64 seconds. The send loop resets failCount once a record
// is accepted or set aside.
float AdImpressionTracker::TimeForNextRetry() {
    failCount += 1;
    return failCount * failCount * failCount;
}

// Only this loop removes records and new ones join at the back, so after the wait for an answer
// the front is still the record that was sent.
engine::Routine AdImpressionTracker::SendingImpressionData() {
    impressionSending = true;
    while (!impressionList.empty()) {
        const Pending& head = impressionList.front();
        engine::HttpRequest request = RecordRequest(head.json, head.moPub);
        // The request owns its text, so nothing depends on `head` while the coroutine is
        // suspended.
        engine::HttpResponse response = co_await Talvik::Web::WebRequestProcessor::Fetch(std::move(request));

        std::string why;
        Verdict verdict = JudgeAnswer(response, why);
        // The counter rises only for a Rejected verdict, because && evaluates it last. Starting
        // with failCount at 0, a refused record is tried, waits 1 s, is tried, waits 8 s, and is
        // set aside at the third refusal.
        if (verdict == Verdict::Rejected && ++headRejections_ >= kRejectionsBeforeSetAside) {
            // The server answers, so the records behind this one go on at once.
            failCount = 0;
            SetHeadAside(why + ", refused " + std::to_string(kRejectionsBeforeSetAside) + " times");
            continue;
        }
        if (verdict == Verdict::Retry || verdict == Verdict::Rejected) {
            // Refusals must be consecutive: after two of them, a timeout starts the count again at
            // 0.
            if (verdict == Verdict::Retry) headRejections_ = 0;
            float wait = TimeForNextRetry();
            engine::Log::Warning(std::string(kTag) + "SendingImpressionData :: not accepted (" + why +
                                 "), next attempt in " + FormatRevenue(wait) + " s");
            // The wait can be long, so the accepted count is written now instead of staying only
            // in memory until the next record.
            SaveSentCount();
            co_await engine::WaitSeconds{wait};
            continue;
        }

        failCount = 0;
        headRejections_ = 0;
        if (verdict == Verdict::SetAside) {
            engine::Log::Error(why);
            // Removes the tag from the stored reason, because SetHeadAside puts it in front of its
            // own log line.
            SetHeadAside(why.substr(std::string_view(kTag).size()));
            continue;
        }
        engine::Log::Info(why);
        MarkHeadSent();
    }
    // Reached only when the queue is empty. The next TrackImpression sees the flag down and starts
    // a new loop.
    impressionSending = false;
}

}  // namespace sdk
