/*
 * Exposes Open by name to the component system and turns each call into one class-wide event,
 * created on first use.
 */
#include "services/sdk/PrivacyChoices.h"

#include "engine/core/ComponentType.h"

namespace sdk {

void PrivacyChoices::Describe(engine::ComponentType& t) {
    t.Method("Open", &PrivacyChoices::Open);
}

void PrivacyChoices::Open() {
    OpenRequested().Invoke();
}

engine::Event<>& PrivacyChoices::OpenRequested() {
    static engine::Event<> requested;
    return requested;
}

}  // namespace sdk
