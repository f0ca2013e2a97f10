// The stored impression queue: "MP_IMP_LIST" (a JSON array of records), "MP_IMP_SENT" (how
// many of them the server took) and "GK_LIFETIME_REVENUE" (decimal text), as a previous run,
// another build or a damaged store left them.
//
// Input: line 1 is MP_IMP_SENT (absent unless it is a whole number), line 2 is
// GK_LIFETIME_REVENUE (absent when empty), the rest is MP_IMP_LIST (absent when empty).
#include <charconv>

#include <nlohmann/json.hpp>

#include "FuzzHarness.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "sdk/tracking/AdImpressionTracker.h"

namespace fuzz {
namespace {

using sdk::AdImpressionTracker;

// A tracker on an inactive object reads and writes the queue but never starts its send loop.
AdImpressionTracker& StartTracker(const char* name) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->SetActive(false);
    auto* tracker = object->AddComponent<AdImpressionTracker>();
    tracker->Initialize();
    return *tracker;
}

std::vector<std::string> Pending(const AdImpressionTracker& t) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < t.PendingCount(); ++i) out.push_back(t.PendingRecord(i));
    return out;
}

bool CheckImpressionQueue(std::string_view input, std::string& problem) {
    RegisterTypesOnce();
    ResetEngine();
    std::string_view sentText = TakeLine(input);
    std::string_view revenueText = TakeLine(input);
    std::int32_t sent = 0;
    auto [end, ec] = std::from_chars(sentText.data(), sentText.data() + sentText.size(), sent);
    if (ec == std::errc() && end == sentText.data() + sentText.size() && !sentText.empty())
        engine::PlayerPrefs::SetInt(AdImpressionTracker::kSentKey, sent);
    if (!revenueText.empty())
        engine::PlayerPrefs::SetString(AdImpressionTracker::kLifetimeRevenueKey, revenueText);
    if (!input.empty()) engine::PlayerPrefs::SetString(AdImpressionTracker::kListKey, input);

    AdImpressionTracker& first = StartTracker("AdImpressionTracker");
    std::vector<std::string> restored = Pending(first);
    for (const std::string& record : restored) {
        nlohmann::json parsed = nlohmann::json::parse(record, nullptr, false);
        if (!parsed.is_object()) {
            problem = "a pending record is not a JSON object: " + record;
            return false;
        }
    }
    // A stored text that cannot be read is set aside whole before anything can overwrite it.
    if (!input.empty() && nlohmann::json::parse(input.begin(), input.end(), nullptr, false).is_discarded()) {
        // Bytes that are not UTF-8 are kept replaced, as every stored JSON text keeps them.
        auto text = [](const nlohmann::json& j) {
            return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        };
        bool kept = false;
        for (const nlohmann::json& entry : AdImpressionTracker::SetAsideEntries())
            kept = kept || (entry.contains("text") && text(entry["text"]) == text(std::string(input)));
        if (!kept) {
            problem = "an unreadable stored queue was not set aside";
            return false;
        }
    }
    // One more impression rewrites the stored list; a start after that sees the same queue.
    first.TrackImpression(nlohmann::json{{"id", "fuzz"}, {"revenue", 0.01}}, "MoPub", 0.01);
    std::vector<std::string> queued = Pending(first);
    if (queued.size() != restored.size() + 1) {
        problem = "tracking one impression took the queue from " + std::to_string(restored.size()) + " to " +
                  std::to_string(queued.size()) + " records";
        return false;
    }
    AdImpressionTracker& second = StartTracker("AdImpressionTracker (restarted)");
    if (Pending(second) != queued) {
        problem = "the queue read back after it was stored differs from the queue that stored it";
        return false;
    }
    if (second.lifetimeRevenue != first.lifetimeRevenue) {
        problem = "the lifetime revenue read back (" +
                  AdImpressionTracker::FormatRevenue(second.lifetimeRevenue) +
                  ") differs from the one stored (" +
                  AdImpressionTracker::FormatRevenue(first.lifetimeRevenue) + ")";
        return false;
    }
    return true;
}

}  // namespace

Target ImpressionQueueTarget() {
    return {"impression_queue", CheckImpressionQueue};
}

}  // namespace fuzz
