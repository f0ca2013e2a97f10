/*
 * Counts the colliders inside a trigger and drives the animator's "Open" flag from that count. The
 * same entry event ends the tutorial: it stores a preference key, which Awake reads on later runs
 * to keep the hints hidden.
 */
#include "establishment/GateController.h"

#include "engine/physics/Collider.h"
#include "engine/prefs/PlayerPrefs.h"

namespace game {

void GateController::Fields(engine::FieldVisitor& v) {
    Base::Fields(v);
    engine::Field(v, "anim", anim);
    engine::State(v, "actorCount", actorCount);
    engine::Field(v, "tutorialHintPanel", tutorialHintPanel);
    engine::Field(v, "tutorialWayHint", tutorialWayHint);
}

void GateController::Awake() {
    if (!engine::PlayerPrefs::HasKey(kTutorialKey)) {
        // The way marker keeps whatever the scene gave it.
        if (tutorialHintPanel) tutorialHintPanel->SetActive(true);
        return;
    }
    if (tutorialHintPanel) tutorialHintPanel->SetActive(false);
    if (tutorialWayHint) tutorialWayHint->SetActive(false);
}

void GateController::OnTriggerEnter(engine::Collider& other) {
    // Skipped here and in OnTriggerExit alike; filtering on one side alone would unbalance the
    // count.
    if (other.gameObject().CompareTag("Collectable")) return;
    bool hintShowing = (tutorialHintPanel && tutorialHintPanel->activeSelf()) ||
                       (tutorialWayHint && tutorialWayHint->activeSelf());
    if (hintShowing) {
        // Written only if a hint was on display, so passing through without one leaves the
        // tutorial unfinished.
        engine::PlayerPrefs::SetInt(kTutorialKey, 1);
        if (tutorialHintPanel) tutorialHintPanel->SetActive(false);
        if (tutorialWayHint) tutorialWayHint->SetActive(false);
    }
    ++actorCount;
    // Every entry opens, whatever the count: an exit without its entry must not lock people in.
    if (anim) anim->SetBool("Open", true);
}

void GateController::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject().CompareTag("Collectable")) return;
    --actorCount;
    // Not a test for exactly zero: after an unmatched exit the count can be -1, and the door must
    // still close.
    if (actorCount <= 0 && anim) anim->SetBool("Open", false);
}

}  // namespace game
