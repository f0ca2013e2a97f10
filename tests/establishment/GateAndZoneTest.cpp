/*
 * Drives a gate through physics and a purchase zone through direct calls. In the gate tests,
 * walkers are moved in and out of a trigger box and a few frames run, after which the actor count,
 * the door's "Open" parameter and the tutorial hints are compared. The zone tests call PayFee step
 * by step and follow the label, the amount charged and the revealed item. Both fixtures start from
 * the engine and preference reset in EngineTest.
 */
#include <gtest/gtest.h>

#include <memory>

#include "EstablishmentTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Text.h"
#include "establishment/GateController.h"
#include "establishment/PurchaseZone.h"
#include "game/GameManager.h"

namespace game::testing {
namespace {

// A bare controller with the one Bool the gate writes and a single state without transitions. The
// tests read the parameter and not the door's pose.
std::shared_ptr<engine::AnimatorController> DoorController() {
    auto c = std::make_shared<engine::AnimatorController>();
    c->parameters.push_back({.name = "Open", .type = engine::AnimatorParameterType::Bool});
    c->layers.emplace_back();
    c->layers[0].name = "Base";
    c->layers[0].states.emplace_back();
    c->layers[0].states[0].name = "Closed";
    return c;
}

class Gate : public EngineTest {
protected:
    // A gate trigger at the origin with its door animator and both hints; `way` is the way
    // marker's scene state.
    void BuildGate(bool way = true) {
        engine::GameObject* o = engine::GameObject::Create("Gate");
        // The box reaches 2 units to each side along x, so walkers placed at 0, 0.5 or -0.5 are
        // inside and those at 20 or -20 are outside.
        o->AddComponent<engine::BoxCollider>()->isTrigger = true;
        o->GetComponent<engine::BoxCollider>()->size = {4, 3, 1};
        door = o->AddComponent<engine::Animator>();
        door->SetController(DoorController());
        // The panel starts hidden, so a test that finds it shown knows that the controller did it.
        // The gate component itself is added last, when everything its fields refer to exists.
        panel = engine::GameObject::Create("HintPanel", &o->transform());
        panel->SetActive(false);
        wayHint = engine::GameObject::Create("WayHint", &o->transform());
        wayHint->SetActive(way);
        gate = AddConfigured<GateController>(*o, [&](GateController& g) {
            g.anim = door;
            g.tutorialHintPanel = panel;
            g.tutorialWayHint = wayHint;
        });
    }
    // A walker with a kinematic body, parked far from the gate.
    engine::GameObject* Walker(const char* name, const char* tag = "Untagged") {
        engine::GameObject* o = engine::GameObject::Create(name);
        o->SetTag(tag);
        o->transform().SetPosition({20, 0, 0});
        o->AddComponent<engine::CapsuleCollider>()->radius = 0.3f;
        o->AddComponent<engine::Rigidbody>()->isKinematic = true;
        return o;
    }
    // Moves the walker in one jump and then runs frames, since trigger entries and exits are
    // reported by the physics step and not by the move itself.
    static void Place(engine::GameObject* o, float x) {
        o->transform().SetPosition({x, 0, 0});
        Frames(3);
    }
    bool Open() const { return door->GetBool("Open"); }

    GateController* gate = nullptr;
    engine::Animator* door = nullptr;
    engine::GameObject* panel = nullptr;
    engine::GameObject* wayHint = nullptr;
};

TEST_F(Gate, StaysOpenUntilTheLastOfTwoCharactersLeaves) {
    BuildGate();
    engine::GameObject* a = Walker("Player", "Player");
    engine::GameObject* b = Walker("Customer");
    Frames(2);
    EXPECT_FALSE(Open());
    Place(a, 0);
    Place(b, 0.5f);
    EXPECT_EQ(gate->actorCount, 2);
    EXPECT_TRUE(Open());
    Place(a, 20);
    EXPECT_EQ(gate->actorCount, 1);
    EXPECT_TRUE(Open());
    Place(b, -20);
    EXPECT_EQ(gate->actorCount, 0);
    EXPECT_FALSE(Open());
}

// The tag "Collectable" is ignored on both sides of the visit. If only the entry were skipped, the
// exit would take the count below 0.
TEST_F(Gate, CashFlyingThroughNeitherOpensItNorEndsTheTutorial) {
    BuildGate();
    engine::GameObject* cash = Walker("Cash", "Collectable");
    Frames(2);
    Place(cash, 0);
    EXPECT_EQ(gate->actorCount, 0);
    EXPECT_FALSE(Open());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Tutorial_Complate"));
    Place(cash, 20);
    EXPECT_EQ(gate->actorCount, 0);
}

TEST_F(Gate, TheFirstWalkThroughStoresTheTutorialAndLaterWakesHideTheHints) {
    BuildGate(/*way=*/true);
    EXPECT_TRUE(panel->activeSelf()) << "first start shows the hint panel";
    EXPECT_TRUE(wayHint->activeSelf());
    engine::GameObject* player = Walker("Player", "Player");
    Frames(2);
    Place(player, 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Tutorial_Complate", 0), 1);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(wayHint->activeSelf());

    engine::Engine::Get().Reset();  // the next scene start; the store keeps the key
    // The way marker is built as shown, yet it must end up hidden: the stored key outweighs the
    // scene's own state. BuildGate also points the fixture's pointers at the new objects,
    // replacing those from before the reset.
    BuildGate(/*way=*/true);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(wayHint->activeSelf());
}

TEST_F(Gate, AnExitWithoutItsEntryClosesTheDoorUntilTheNextEntry) {
    BuildGate();
    engine::GameObject* a = Walker("A");
    engine::GameObject* b = Walker("B");
    Frames(2);
    Place(a, 0);
    Place(b, 0.5f);
    gate->actorCount = 1;  // an entry went missing
    // B's exit takes the forced count from 1 to 0, which closes the door. C's entry brings it back
    // to 1 and opens the door again.
    Place(b, 20);
    EXPECT_FALSE(Open()) << "the count says empty although A is inside";
    engine::GameObject* c = Walker("C");
    Place(c, -0.5f);
    EXPECT_TRUE(Open());
}

// ---- purchase zones ----

class Zone : public EngineTest {
protected:
    // The zone's fields are filled before it wakes, and one frame runs before a test looks at the
    // fee and label.
    void Build(std::int32_t price) {
        item = engine::GameObject::Create("Piano");
        item->SetActive(false);
        engine::GameObject* o = engine::GameObject::Create("PianoZone");
        o->SetTag("PurchaseZone");
        label = engine::GameObject::Create("Price", &o->transform())->AddComponent<engine::Text>();
        zone = AddConfigured<PurchaseZone>(*o, [&](PurchaseZone& z) {
            z.textMesh = label;
            z.itemToPurchase = item;
            z.price = price;
        });
        Frames(1);
    }
    PurchaseZone* zone = nullptr;
    engine::Text* label = nullptr;
    engine::GameObject* item = nullptr;
};

TEST_F(Zone, PaysDownInHundredthsAndRevealsTheItemOnTheLastStep) {
    Build(250);
    EXPECT_EQ(zone->fee, 3);
    EXPECT_EQ(label->text(), "$250");
    std::int32_t charged = 0;
    // A hundredth of 250 is 2.5, and the fee is 3. After 82 steps 246 is paid and 4 is left; the
    // 83rd step leaves 1 and returns 1 instead of 3, so the sum is 247.
    for (int i = 0; i < 83; ++i) charged += zone->PayFee();
    EXPECT_EQ(charged, 83 * 3 - 2);  // the 83rd step leaves 1 and charges it
    EXPECT_EQ(label->text(), "$1");
    EXPECT_TRUE(zone->gameObject().activeSelf());
    // Clears requests made so far, so that the check below can only see one made by the last step.
    GameManager::navMeshBakeTimer = GameManager::kNoRebakePending;

    // Taking 3 from the remaining 1 gives -2, which this step returns as it reveals the item and
    // hides the zone.
    EXPECT_EQ(zone->PayFee(), -2);
    EXPECT_TRUE(item->activeSelf());
    EXPECT_FALSE(zone->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(GameManager::navMeshBakeTimer, GameManager::kRebakeDelay) << "a rebake was requested";
}

TEST_F(Zone, AZoneOfFiveHundredCompletesOnTheHundredthStep) {
    Build(500);
    int steps = 0;
    std::int32_t charged = 0;
    // The limit of 200 ends the loop if the zone never completes. At a fee of 5, the hundredth
    // step brings the rest to 0 and returns 0, so only 99 steps add to the sum.
    while (zone->gameObject().activeSelf() && steps < 200) {
        charged += zone->PayFee();
        ++steps;
    }
    EXPECT_EQ(steps, 100);
    EXPECT_EQ(charged, 99 * 5);
    EXPECT_EQ(label->text(), "$0");
}

}  // namespace
}  // namespace game::testing
