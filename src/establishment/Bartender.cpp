#include "establishment/Bartender.h"

#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "establishment/ProgressClock.h"

namespace game {

void Bartender::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::State(v, "bought", bought);
}

void Bartender::LevelUp() {
    bought = true;
    for (auto& record : upgradeDatas) record.OnUpgrade();
    if (progressClock) progressClock->gameObject().SetActive(false);
    // Also while restoring: the bar lights up as it is shown.
    for (const auto& p : upgradeParticles)
        if (p) p->Play();
    HoldPlayer(false);
    if (auto* own = GetComponent<engine::Collider>()) own->SetEnabled(false);
}

}  // namespace game
