#pragma once
// The display over an upgradable object: the price still due and the "Unlock"/"Upgrade" caption.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace game {

class ProgressClock : public engine::Component {
    MANSION_COMPONENT(ProgressClock, engine::Component)

public:
    void Fields(engine::FieldVisitor& v) override;

    void UpdatePriceText(std::int32_t _price);  // short price form, no currency sign
    void UpdateUnlockLabel(bool isUpgradable);  // "Upgrade" when true, else "Unlock"

    engine::Ref<engine::Text> priceText;
    engine::Ref<engine::Text> unlockLabel;
};

}  // namespace game
