/*
 * Reads and writes consent decisions directly in PlayerPrefs, with no copy held in the object.
 * Both setters go through Store, which tells them whether anything changed, and they raise the
 * change event only after writing, so a listener that reads the status gets the new decision.
 */
#include "services/sdk/ConsentService.h"

#include "engine/prefs/PlayerPrefs.h"
#include "logging/Log.h"

namespace Talvik::Privacy {
namespace {

const char* KeyOf(ConsentType type) {
    return type == ConsentType::Analytics ? ConsentService::kAnalyticsKey : ConsentService::kPrivacyPolicyKey;
}

const char* TypeName(ConsentType type) {
    return type == ConsentType::Analytics ? "analytics" : "privacy-policy";
}

}  // namespace

const char* ConsentStatusName(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Granted:
            return "granted";
        case ConsentStatus::Denied:
            return "denied";
        case ConsentStatus::Undecided:
            return "undecided";
    }
    return "undecided";
}

// The match is exact and case-sensitive, so "Granted" is refused; on false, out keeps its former
// value.
bool ParseConsentStatus(std::string_view text, ConsentStatus& out) {
    for (ConsentStatus s : {ConsentStatus::Granted, ConsentStatus::Denied, ConsentStatus::Undecided})
        if (text == ConsentStatusName(s)) {
            out = s;
            return true;
        }
    return false;
}

ConsentStatus ConsentService::GetConsentStatus(ConsentType type) const {
    const char* key = KeyOf(type);
    // Absence needs its own test, since the default of 0 below would read as denied.
    if (!engine::PlayerPrefs::HasKey(key)) return ConsentStatus::Undecided;
    return engine::PlayerPrefs::GetInt(key, 0) == 1 ? ConsentStatus::Granted : ConsentStatus::Denied;
}

bool ConsentService::Store(ConsentType type, ConsentStatus status) {
    if (GetConsentStatus(type) == status) return false;
    const char* key = KeyOf(type);
    if (status == ConsentStatus::Undecided)
        engine::PlayerPrefs::DeleteKey(key);
    else
        engine::PlayerPrefs::SetInt(key, status == ConsentStatus::Granted ? 1 : 0);
    return true;
}

void ConsentService::SetConsentStatus(ConsentType type, ConsentStatus status) {
    if (!Store(type, status)) return;
    Log::Info([&] {
        return std::string("ConsentService :: SetConsentStatus :: ") + TypeName(type) + " consent " +
               ConsentStatusName(status);
    });
    changed_.Invoke();
}

void ConsentService::SetAll(ConsentStatus status) {
    // Both calls run before the test, because joining them with || would skip the second once the
    // first reported a change. With analytics already granted and the policy undecided, granting
    // all yields false and true, hence one event.
    bool a = Store(ConsentType::Analytics, status);
    bool p = Store(ConsentType::PrivacyPolicy, status);
    if (!a && !p) return;
    Log::Info([&] {
        return std::string("ConsentService :: SetAll :: every consent ") + ConsentStatusName(status);
    });
    changed_.Invoke();
}

}  // namespace Talvik::Privacy
