/*
 * Follows a VIP from the offer to its life as an ordinary customer. The fixture sets the remote
 * switch, then places the VIP inactive, gives it its id and shows it, as its start-up looks under
 * that id. A stored place under "VIP_salon" means bought: an unbought VIP never writes one, and a
 * bought one is restored from it at the next start. Buying adds 600 to the income and takes away
 * the tag, the header and the trigger. Declining only lifts the trigger out of reach for a minute.
 */
#include <limits>
#include <string>

#include "CustomerScene.h"
#include "engine/render/ParticleSystem.h"

namespace customers_test {
namespace {

using game::AIController;
using game::AISpawner;

// The value is the text "true", not a JSON boolean.
constexpr const char* kVipOn = R"({"VIP_COSTUMER_ACTIVE": "true"})";

class Vip : public CustomerScene {
protected:
    void SetUp() override {
        CustomerScene::SetUp();
        BuildScene();
        Place(kVipOn);
    }
    // The rest of a scene start with this remote configuration: walk points, a worker with free
    // spots, and the salon's VIP placed (inactive, as on its tile) and then shown.
    void Place(const std::string& remote) {
        Remote(remote);
        WalkPoints(Corners());
        singer = MakeWorker("singer", {0, 0, 12}, {{-1, 0, -1.5f}, {1, 0, -1.5f}});
        GameObject* o = engine::Instantiate(*Template("customers/vip_guest"), {4, 0, 14}, engine::Quat::Identity());
        // The id goes in while the object is still inactive, because showing it starts the lookup
        // of what is stored under that id.
        vip = o->GetComponent<AIController>();
        vip->AIActorId = "VIP_salon";
        vipObject = o;
        o->SetActive(true);
        Frames(2);
    }
    // Starts a new scene and keeps the preferences, so a purchase carries over. The pointers to
    // the singer and the VIP are replaced; those of the scene before must not be used afterwards.
    void Restart(const std::string& remote = kVipOn) {
        Reload();
        Place(remote);
    }
    // Null when the VIP is gone, and also when only its trigger has been removed.
    engine::SphereCollider* Trigger() const { return vipObject ? vipObject->GetComponent<engine::SphereCollider>() : nullptr; }

    game::Worker* singer = nullptr;
    AIController* vip = nullptr;
    // Tests false once the object is destroyed, which the plain pointer above cannot tell. Check
    // this one before using the VIP.
    engine::Ref<GameObject> vipObject;
};

TEST_F(Vip, IsGoneOnItsFirstFrameWhenTheRemoteSwitchIsOffOrReviewModeIsOn) {
    struct Case {
        const char* remote;
        bool kept;
    };
    // An absent switch counts as off. The second key decides by its value and not by being there:
    // "1.1" removes the VIP, "0.9" keeps it.
    const Case cases[] = {
        {R"({})", false},
        {R"({"VIP_COSTUMER_ACTIVE": "false"})", false},
        {R"({"VIP_COSTUMER_ACTIVE": "true", "REVIEW_MODE_ANDROID": "1.1"})", false},
        {R"({"VIP_COSTUMER_ACTIVE": "true", "REVIEW_MODE_ANDROID": "0.9"})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote);
        Restart(c.remote);
        EXPECT_EQ(static_cast<bool>(vipObject), c.kept);
    }
}

TEST_F(Vip, UnboughtItWaitsWithItsHeaderAndTriggerAndNeverVisitsAWorker) {
    ASSERT_TRUE(vipObject);
    EXPECT_TRUE(vip->unAcquiredVipActor);
    EXPECT_TRUE(vipObject->CompareTag("VipActor"));
    EXPECT_TRUE(vip->VipHeaderImage && vip->VipHeaderImage->activeSelf());
    EXPECT_GT(vip->patrolTimer, 3500);
    // The timer would run out after half a second, which leaves about 4.5 of the 5 seconds for a
    // visit to begin if one could.
    vip->patrolTimer = 0.5f;  // as if the hour were over
    for (int frame = 0; frame < 60 * 5; ++frame) {
        Frames(1);
        // Looked at in each frame, so a visit that began and was given up again would be noticed
        // too.
        ASSERT_FALSE(vip->targetWorker);
    }
    EXPECT_EQ(singer->emptySpots.size(), 2u);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("VIP_salon")) << "an unbought VIP's place is not saved";
}

TEST_F(Vip, TheOfferHoldsItStillUntilTheOfferCloses) {
    AISpawner::currentUnAcquiredVipAIController = vip;
    vip->StopAIMovement();
    // The popup flag is what holds the VIP. The next test stops it without the flag and it walks
    // on after one frame.
    game::UIManager::isPopupActive = true;  // the offer opened
    Seconds(1);
    EXPECT_FLOAT_EQ(vip->agent->speed, 0.0f);
    // The agent needs time to lose its speed, hence the second before and the small allowance
    // here.
    EXPECT_LT(vip->agent->velocity().Length(), 0.05f);
    vip->ResumeAIMovement();
    Frames(1);
    EXPECT_FLOAT_EQ(vip->agent->speed, manager->agentSpeed);
}

TEST_F(Vip, AVipStoppedForAnOfferThatNeverOpenedWalksOn) {
    AISpawner::currentUnAcquiredVipAIController = vip;
    vip->StopAIMovement();  // and no popup opened
    Frames(1);
    // The stop was undone by the VIP itself; nobody called ResumeAIMovement.
    EXPECT_FALSE(vip->movementStopped);
    EXPECT_FLOAT_EQ(vip->agent->speed, manager->agentSpeed);
}

TEST_F(Vip, BoughtItAddsItsEarningAtOnceAndBecomesAnOrdinaryCustomer) {
    // Read before the purchase, so the check is on the 600 added and not on a total.
    const std::int32_t before = player->Revenue();
    AISpawner::currentUnAcquiredVipAIController = vip;
    vip->StopAIMovement();
    vip->AcquireVipActor();
    EXPECT_EQ(player->Revenue(), before + 600);
    EXPECT_FALSE(AISpawner::currentUnAcquiredVipAIController);
    EXPECT_FALSE(vip->unAcquiredVipActor);
    EXPECT_TRUE(vipObject->CompareTag("Untagged"));
    // The reference is cleared as well, so the next line has to look the header up by name.
    EXPECT_FALSE(vip->VipHeaderImage);
    EXPECT_FALSE(vipObject->transform().Find("Header")->gameObject().activeSelf());
    EXPECT_TRUE(vipObject->transform().Find("Purchase")->gameObject().GetComponent<engine::ParticleSystem>()->IsPlaying());
    // The trigger is gone only after a frame, unlike the tag and the header, which change within
    // the call.
    Frames(1);
    EXPECT_EQ(Trigger(), nullptr);
    EXPECT_FLOAT_EQ(vip->agent->speed, manager->agentSpeed);

    vip->AcquireVipActor();  // a second purchase does nothing
    EXPECT_EQ(player->Revenue(), before + 600);

    Seconds(1.1);
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("VIP_salon")) << "the first save marks it as bought";
    int frames = 0;
    while (!vip->targetWorker && frames++ < 60 * 5) Frames(1);
    EXPECT_EQ(vip->targetWorker.get(), singer) << "it visits like any customer";
}

TEST_F(Vip, ABoughtVipComesBackBoughtAtItsSavedPlaceAndItsEarningIsAddedAgain) {
    AISpawner::currentUnAcquiredVipAIController = vip;
    vip->AcquireVipActor();
    Seconds(3);
    const std::string saved = engine::PlayerPrefs::GetString("VIP_salon");
    ASSERT_FALSE(saved.empty());

    // Two starts in a row, because an earning stored with the income would show only at the
    // second, as 1200 above the starting revenue instead of 600.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        Restart();
        ASSERT_TRUE(vipObject);
        EXPECT_EQ(player->Revenue(), game::PlayerController::kStartingRevenue + 600);
        EXPECT_FALSE(vip->unAcquiredVipActor);
        EXPECT_TRUE(vipObject->CompareTag("Untagged"));
        EXPECT_FALSE(vipObject->transform().Find("Header")->gameObject().activeSelf());
        // The short wait of an ordinary customer, where an unbought VIP waits nearly an hour.
        EXPECT_GE(vip->patrolTimer, 3.9f);
        EXPECT_LE(vip->patrolTimer, 9.0f);
        Frames(1);
        EXPECT_EQ(Trigger(), nullptr);
        // Its saving is not started again: the key keeps the place where it was bought.
        Seconds(2);
        EXPECT_EQ(engine::PlayerPrefs::GetString("VIP_salon"), saved);
    }
}

TEST_F(Vip, ItsEarningStopsAtTheLargestIncomeWhenBoughtAndWhenItComesBack) {
    constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
    // Adding 600 here would pass the largest 32-bit number by 500, so the sum has to stop at the
    // limit.
    player->SetRevenue(kTop - 100);
    AISpawner::currentUnAcquiredVipAIController = vip;
    vip->AcquireVipActor();
    EXPECT_EQ(player->Revenue(), kTop) << "bought now";
    Seconds(1.1);
    ASSERT_TRUE(engine::PlayerPrefs::HasKey("VIP_salon"));

    // The next start, with the rest of the establishment already restored near the limit.
    Reload();
    // Built by hand instead of through Place, because the income has to be set between the
    // avatar's start and the VIP's.
    Remote(kVipOn);
    GameObject* o =
        engine::Instantiate(*Template("customers/vip_guest"), {4, 0, 14}, engine::Quat::Identity());
    o->SetActive(false);  // until the avatar has started
    o->GetComponent<AIController>()->AIActorId = "VIP_salon";
    Frames(1);
    // After the frame in which the avatar started, since a start gives it its own starting revenue
    // and would undo this.
    player->SetRevenue(kTop - 100);
    o->SetActive(true);
    Frames(1);
    EXPECT_EQ(player->Revenue(), kTop) << "bought in an earlier scene";
}

TEST_F(Vip, ABoughtVipWhoseSavedPlaceIsNoPlaceOrOffTheAreaStartsAtTheSpawner) {
    struct Case {
        const char* saved;
        const char* warning;
    };
    // The first text fails as a place. The second reads well as (35, 35), within the 10000
    // allowed, and is refused only because nobody can walk there.
    const Case cases[] = {
        {"1e30|1e30", "'1e30|1e30' under 'VIP_salon' is not a place"},
        {"35|35", "(VIP_salon): its start (35.00, 35.00) is not on the walkable area"},
    };
    const Vec3 spawner{0, 0, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        engine::PlayerPrefs::SetString("VIP_salon", c.saved);
        Reload();
        // No spawn points, so no customers come; the spawner only lends its position as the place
        // to fall back to.
        Spawner({}, spawner);
        Place(kVipOn);
        Seconds(0.5);
        ASSERT_TRUE(vipObject);
        EXPECT_FALSE(vip->unAcquiredVipActor) << "still bought";
        EXPECT_TRUE(vip->agent->isOnNavMesh());
        // The VIP may have walked for up to half a second, hence the 2 units.
        EXPECT_LT(Ground(vip->transform().position(), spawner), 2.0f);
        EXPECT_EQ(LogLines(c.warning), 1);
    }
}

TEST_F(Vip, ADeclinedVipIsOutOfReachForAMinuteThenOfferedAgain) {
    ASSERT_NE(Trigger(), nullptr);
    // Remembered now, so that both the lift and the return are measured against the same centre.
    const Vec3 centre = Trigger()->center;
    AISpawner::currentUnAcquiredVipAIController = vip;
    vip->StopAIMovement();
    // The offer closes without a purchase.
    vip->ResumeAIMovement();
    vip->DisableAIColliderForAWhile();
    EXPECT_FALSE(AISpawner::currentUnAcquiredVipAIController);
    EXPECT_FALSE(vip->VipHeaderImage->activeSelf());
    // Lifted by 50 units, not removed: the same trigger comes back down later.
    EXPECT_EQ(Trigger()->center, centre + Vec3(0, 50, 0));
    EXPECT_TRUE(vip->unAcquiredVipActor);

    // 59 seconds is still inside the minute, and the 1.5 that follow bring it to 60.5, just past
    // its end.
    Seconds(59);
    EXPECT_FALSE(vip->VipHeaderImage->activeSelf());
    Seconds(1.5);
    ASSERT_TRUE(vipObject) << "kept";
    EXPECT_TRUE(vip->VipHeaderImage->activeSelf());
    EXPECT_EQ(Trigger()->center, centre);
    EXPECT_TRUE(vipObject->CompareTag("VipActor"));
    EXPECT_TRUE(vip->unAcquiredVipActor);
}

TEST_F(Vip, ATouchingAvatarIsNoLongerReachedWhileTheTriggerIsLifted) {
    // The lifted trigger no longer reaches the floor where the avatar walks.
    vip->DisableAIColliderForAWhile();
    // Lets the physics take over the moved trigger before it is asked what overlaps.
    Frames(2);
    Vec3 feet = vipObject->transform().position();
    // Something is found 50 units up, so the trigger still exists and the search below does not
    // succeed for want of one.
    EXPECT_TRUE(engine::Physics::OverlapSphere(feet + Vec3{0, 50, 0}, 0.1f, engine::kAllLayers,
                                               engine::QueryTriggers::Hit)
                    .size() > 0);
    // Other colliders may well be touched at body height; only the VIP's trigger must not be among
    // them.
    for (engine::Collider* c :
         engine::Physics::OverlapSphere(feet + Vec3{0, 1, 0}, 0.5f, engine::kAllLayers, engine::QueryTriggers::Hit))
        EXPECT_NE(c, Trigger());
}

}  // namespace
}  // namespace customers_test
