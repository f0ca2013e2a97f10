#pragma once
// The player's consent decisions: analytics (events, remote configuration, attribution, crash
// reports) and the privacy policy (personalised ads). A decision is kept in the preference
// store, so the player is asked once per install; ConsentStatusChanged is raised whenever a
// decision changes.
#include <cstdint>
#include <string_view>

#include "engine/core/Event.h"

namespace Talvik::Privacy {

enum class ConsentType : std::uint8_t { Analytics, PrivacyPolicy };
enum class ConsentStatus : std::uint8_t { Undecided, Granted, Denied };

const char* ConsentStatusName(ConsentStatus status);
// "granted", "denied" or "undecided"; false for anything else.
bool ParseConsentStatus(std::string_view text, ConsentStatus& out);

class IConsentService {
public:
    virtual ~IConsentService() = default;
    virtual ConsentStatus GetConsentStatus(ConsentType type) const = 0;
    virtual void SetConsentStatus(ConsentType type, ConsentStatus status) = 0;
    virtual engine::Event<>& ConsentStatusChanged() = 0;

    bool IsGranted(ConsentType type) const { return GetConsentStatus(type) == ConsentStatus::Granted; }
    bool IsDecided(ConsentType type) const { return GetConsentStatus(type) != ConsentStatus::Undecided; }
};

class ConsentService final : public IConsentService {
public:
    // Preference keys: int 1 granted, 0 denied; absent while undecided.
    static constexpr const char* kAnalyticsKey = "TalvikConsent_Analytics";
    static constexpr const char* kPrivacyPolicyKey = "TalvikConsent_PrivacyPolicy";

    ConsentStatus GetConsentStatus(ConsentType type) const override;
    void SetConsentStatus(ConsentType type, ConsentStatus status) override;
    engine::Event<>& ConsentStatusChanged() override { return changed_; }

    // Both types at once, with one change event (the privacy popup's answer).
    void SetAll(ConsentStatus status);
    // True while the player has not answered for analytics: the privacy popup is due.
    bool NeedsDecision() const { return !IsDecided(ConsentType::Analytics); }

private:
    bool Store(ConsentType type, ConsentStatus status);
    engine::Event<> changed_;
};

}  // namespace Talvik::Privacy
