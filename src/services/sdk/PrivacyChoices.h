#pragma once
// The settings panel's "Privacy choices" control: asks the host to show the consent dialog
// again, where the player can change the answer given on the first run. The host that draws
// dialogs listens to OpenRequested; a host without a screen has nobody listening, and the
// press does nothing there.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace sdk {

class PrivacyChoices final : public engine::Component {
    MANSION_COMPONENT(PrivacyChoices, engine::Component)

public:
    static void Describe(engine::ComponentType& t);
    void Open();

    // Class-wide: the host subscribes once for the whole run (kept across scene loads).
    static engine::Event<>& OpenRequested();
};

}  // namespace sdk
