#pragma once
// Turns every ad impression into a revenue record for the publisher's revenue server and keeps
// the install's lifetime ad revenue.
//
// Records are stored first ("MP_IMP_LIST", flushed to disk before sending starts) and then
// posted one at a time, oldest first, until the server has answered each with HTTP 200.
// Failures keep the record at the head and wait failCount³ seconds of game time. Delivery is
// at least once: a record whose acceptance was lost (the app died first) is sent again.
//
// Removing an accepted record does not rewrite the stored list: a backlog of thousands would
// make each removal cost a rewrite of megabytes. Instead "MP_IMP_SENT" counts the records at
// the head of the stored list that the server has accepted, and the list is rewritten without
// them at the next addition or when it empties; a start drops that many stored records (a count
// past the list's end belongs to no list of this tracker and is ignored). While
// records keep being accepted the count is written at most once per kSentSaveInterval (and
// whenever the loop stops to wait, the app pauses or the tracker goes away), so a frame of the
// loop rarely writes to the store at all; a process killed mid-backlog sends the records of
// that last interval again, which at-least-once delivery allows.
//
// Nothing the game tracked is dropped. Each record carries a "record_id" of its own, so the
// server keeps one row per record however often it arrives. A record the server refuses
// (4xx, other than 408 and 429) kRejectionsBeforeSetAside times in a row, or answers 200 with
// an error status or a body that is not its JSON answer, is set aside: moved to the stored
// list "MP_IMP_DEAD" with the reason, logged, and no longer in the way of the records behind
// it. `mansion-sim impressions list` shows every record held, `impressions resend` sends the
// set-aside ones again. A stored queue that cannot be read is set aside whole, as its text.
//
// The provider that owns the tracker calls Initialize() once and TrackImpression() per
// impression. Main thread only.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/http/HttpClient.h"

namespace sdk {

class AdImpressionTracker : public engine::Component {
    MANSION_COMPONENT(AdImpressionTracker, engine::Component)
public:
    static constexpr const char* kListKey = "MP_IMP_LIST";
    static constexpr const char* kSentKey = "MP_IMP_SENT";
    static constexpr const char* kLifetimeRevenueKey = "GK_LIFETIME_REVENUE";
    static constexpr const char* ServerVersion = "v1";
    static constexpr const char* kMoPubPath = "/send-data/";
    static constexpr const char* kIronSourcePath = "/send-data/ironsource/";
    static constexpr const char* kDefaultServer = "http://127.0.0.1:8085";
    static constexpr const char* kSetAsideKey = "MP_IMP_DEAD";
    static constexpr double kSentSaveInterval = 1.0;  // [seconds, real clock]
    static constexpr int kRejectionsBeforeSetAside = 3;
    static constexpr double kDefaultRequestTimeout = 30;  // [seconds]

    // What an answer means for the record it was about.
    enum class Verdict : std::uint8_t {
        Accepted,  // 200 with {"status":"ok"}
        Retry,     // no answer, a server failure, 408 or 429: the same record again later
        Rejected,  // another 4xx: the record itself is refused
        SetAside,  // 200 with an error status or an unreadable body
    };
    // `why` gets the line to log (for Accepted the "OK" line).
    static Verdict JudgeAnswer(const engine::HttpResponse& response, std::string& why);
    // The POST of one stored record (compact JSON without "request_timestamp").
    static engine::HttpRequest RecordRequest(const std::string& record, bool moPub);
    static bool IsMoPubRecord(const nlohmann::json& record);
    // Appends to the stored set-aside list and saves the store at once.
    static void SetAside(nlohmann::json entry);
    // The stored set-aside list: {"reason", "set_aside_at", "record"} objects (or "text" for a
    // stored queue that could not be read).
    static std::vector<nlohmann::json> SetAsideEntries();
    static void StoreSetAsideEntries(const std::vector<nlohmann::json>& entries);
    // The stored queue as a restart would read it: records not yet accepted, oldest first.
    static std::vector<nlohmann::json> StoredQueue(std::string* error = nullptr);
    // How long one send may take before it counts as failed (a deployment setting, class-wide).
    static void SetRequestTimeout(double seconds);
    static double RequestTimeout();

    // Scheme, host and port of the revenue server (a deployment setting, class-wide). A trailing
    // "/" is dropped; false (and a warning) for anything but an http(s) address, which is kept.
    static bool SetServerBaseUrl(std::string url);
    static const std::string& ServerBaseUrl();
    static std::string MoPubServerApi() { return ServerBaseUrl() + kMoPubPath; }
    static std::string IronSourceServerApi() { return ServerBaseUrl() + kIronSourcePath; }

    void Fields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    void Initialize();
    // `impressionDict` is the network's impression map; null (or anything but an object) is an
    // absent impression and changes nothing.
    void TrackImpression(const nlohmann::json& impressionDict, const std::string& adMediation,
                         std::optional<double> revenue);
    // One more failure; the wait before the next attempt [seconds].
    float TimeForNextRetry();

    std::size_t PendingCount() const { return impressionList.size(); }
    // The pending record at `index` (0 is the next to send), as the JSON text that is stored.
    const std::string& PendingRecord(std::size_t index) const { return impressionList.at(index).json; }

    float failCount = 0;
    bool impressionSending = false;
    std::vector<double> revenueFloors = {0.1, 0.2, 0.3, 0.4, 0.5, 1, 2};
    std::int32_t actualFloor = 0;
    double lifetimeRevenue = 0;

    // Invariant decimal text of a revenue, as stored and as milestone names use it.
    static std::string FormatRevenue(double value);
    // Leading/trailing blanks, a sign, thousands separators, parentheses for negative and an
    // exponent are accepted; nullopt for anything else and for non-finite values.
    static std::optional<double> ParseRevenue(std::string_view text);

private:
    engine::Routine SendingImpressionData();
    void StartSending();
    void GetLifetimeRevenue();
    void IncreaseLifetimeRevenue(std::optional<double> revenue);
    void SaveLifetimeRevenue();
    void AddFieldsToImpressionData(nlohmann::json& impressionData, const std::string& adMediation);
    // The request's body: the record with "request_timestamp" set to now.
    static std::string AddRequestTimestampToImpressionData(const std::string& impressionData);
    void SerializeImpressions(bool forceSave);
    void DeserializeImpressions();
    void MarkHeadSent();
    void SaveSentCount();

    struct Pending {
        std::string json;    // compact, without "request_timestamp" (added to each request's body)
        bool moPub = false;  // "ad_mediation" is "MoPub": the first server path
    };
    static Pending MakePending(nlohmann::json& record);
    // Oldest first. The stored list is the concatenation of the texts, so neither writing it nor
    // sending a record re-encodes anything: a frame of the send loop stays cheap.
    std::deque<Pending> impressionList;
    void SetHeadAside(const std::string& reason);
    int headRejections_ = 0;       // consecutive 4xx answers about the record at the head
    std::int32_t storedSent_ = 0;  // accepted records still at the head of the stored list
    bool sentDirty_ = false;       // storedSent_ is ahead of "MP_IMP_SENT"
    double sentSavedAt_ = 0;       // [seconds, real clock]
    bool initialized_ = false;
    // The one send loop. Disabling the component does not stop its routines by itself, so the
    // loop is stopped by hand; two loops would both remove the head for one acceptance.
    engine::RoutineHandle sendLoop_;
};

}  // namespace sdk
