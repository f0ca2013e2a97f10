/*
 * Writes the price due and the caption into two text references; either may be left unset in the
 * scene, and its update then does nothing.
 */
#include "establishment/ProgressClock.h"

#include "money/MyExtensions.h"

namespace game {

void ProgressClock::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "priceText", priceText);
    engine::Field(v, "unlockLabel", unlockLabel);
}

void ProgressClock::UpdatePriceText(std::int32_t _price) {
    if (priceText) priceText->SetText(MyExtensions::ToPriceText(_price));
}

void ProgressClock::UpdateUnlockLabel(bool isUpgradable) {
    if (unlockLabel) unlockLabel->SetText(isUpgradable ? "Upgrade" : "Unlock");
}

}  // namespace game
