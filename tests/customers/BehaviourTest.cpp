/*
 * Steps customers through small scenes and checks their behaviour against the game clock:
 * wandering, drawing a worker, watching a show, and being released or moved when they cannot get
 * on. A case places workers, guests and obstacles with the fixture's helpers, advances with Frames
 * or Seconds, and reads the controller's fields directly. SetUp supplies the corner walk points,
 * which some cases replace. Obstacles and floors added later count only after the navigation mesh
 * is built again. Waiting loops have a frame limit, so a guest that never gets there fails an
 * assertion instead of hanging the run.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "CustomerScene.h"
#include "customers/EmojiController.h"
#include "engine/scene/SceneLoader.h"

namespace customers_test {
namespace {

using game::AIController;

class Behaviour : public CustomerScene {
protected:
    void SetUp() override {
        CustomerScene::SetUp();
        BuildScene();
        WalkPoints(Corners());
    }
    // Spots one unit in front of the worker, on either side.
    static std::vector<Vec3> TwoSpots() { return {{-1, 0, -1.5f}, {1, 0, -1.5f}}; }
};

TEST_F(Behaviour, ACustomersDayIsWanderVisitWatchForTheClipThenWanderAgain) {
    game::Worker* singer = MakeWorker("singer", {0, 0, 12}, TwoSpots(), 3);
    AIController* guest = Customer({0, 1, 4});
    Frames(1);
    ASSERT_TRUE(guest->agent);

    // -1 stands for "not seen yet". The loop ends at the return to wandering or after 1800 frames,
    // thirty seconds at sixty frames a second.
    double visitAt = -1, watchAt = -1, wanderAgainAt = -1;
    float patrolAfterShow = 0;
    bool sawInteract = false;
    for (int frame = 0; frame < 60 * 30 && wanderAgainAt < 0; ++frame) {
        // The state is read on both sides of the step because wandering is also the starting
        // state: only the change from watching to wandering marks the end of the show.
        std::string before = guest->StateName();
        Frames(1);
        std::string now = guest->StateName();
        double t = engine::Time::time();
        // The tick that ends the wandering draws a worker on the next one.
        if (now == "visiting" && visitAt < 0) visitAt = t;
        if (now == "watching" && watchAt < 0) {
            watchAt = t;
            EXPECT_EQ(singer->emptySpots.size(), 1u) << "the watcher holds its spot";
            ASSERT_TRUE(singer->animator);
            EXPECT_TRUE(singer->animator->IsInState("Sing") || singer->animator->GetCurrentStateInfo().IsName("Idle"));
        }
        if (now == "watching") sawInteract = sawInteract || guest->animator->GetBool("Interact");
        if (before == "watching" && now == "wandering") {
            wanderAgainAt = t;
            patrolAfterShow = guest->patrolTimer;
        }
    }
    ASSERT_GT(visitAt, 0);
    ASSERT_GT(watchAt, visitAt);
    ASSERT_GT(wanderAgainAt, watchAt);
    // The tolerance accepts a visit from half a frame to three and a half frames after the full
    // second, which leaves room for the extra tick before the draw.
    EXPECT_NEAR(visitAt, 1.0 + 2 * kFrame, 1.5 * kFrame) << "one second of wandering after creation";
    // The 3 is the clip length given to MakeWorker above.
    EXPECT_NEAR(wanderAgainAt - watchAt, 3.0, 2 * kFrame) << "watches for the clip's length";
    EXPECT_TRUE(sawInteract);
    // The clip plus two to four seconds, not lowered while watching.
    EXPECT_GE(patrolAfterShow, 5.0f - 2 * static_cast<float>(kFrame));
    // A three-second clip plus two to four seconds gives 5 to 7. Slack is needed at the lower end
    // only, as the timer runs down and may have lost a tick or two before it is read.
    EXPECT_LE(patrolAfterShow, 7.0f);
    // The spot and the Interact flag are read one frame after the change of state, which gives the
    // release a tick to finish.
    Frames(1);
    EXPECT_EQ(singer->emptySpots.size(), 2u) << "the spot is given back after the show";
    EXPECT_FALSE(guest->targetWorker);
    EXPECT_FALSE(guest->animator->GetBool("Interact"));
}

TEST_F(Behaviour, APerformanceShowsEmojiBubblesAndACashBurstThatGoesAfterTwoSeconds) {
    MakeWorker("singer", {0, 0, 8}, TwoSpots(), 3);
    AIController* guest = Customer({0, 1, 5});
    // Counts root objects of the active scene by exact name, so a burst or bubble copy parented to
    // something else would not be counted.
    auto roots = [](const std::string& name) {
        int n = 0;
        for (GameObject* r : engine::Engine::Get().Roots(engine::SceneSlot::Active))
            if (r->name() == name) ++n;
        return n;
    };
    int frames = 0;
    while (guest->watchShow <= 0 && frames++ < 60 * 20) Frames(1);
    ASSERT_GT(guest->watchShow, 0);
    EXPECT_EQ(roots("CashBurst"), 1);
    EXPECT_EQ(roots("Emoji"), 1);
    // Just past the burst's two seconds. The further two seconds below bring the total to 4.1, by
    // which time the bubbles must be gone as well.
    Seconds(2.1);
    EXPECT_EQ(roots("CashBurst"), 0);
    Seconds(2);
    EXPECT_EQ(roots("Emoji"), 0) << "the bubbles' copy goes after three bubbles";
}

TEST_F(Behaviour, ASearchingCustomerKeepsDrawingUntilItFindsTheWorkerWithAFreeSpot) {
    // The draw is random, so one seed might pick the free worker at once and prove little. Six
    // seeds give the full worker several chances to be drawn first.
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        Reload();
        engine::Random::Seed(seed);
        WalkPoints(Corners());
        game::Worker* full = MakeWorker("full", {-6, 0, 12}, TwoSpots());
        game::Worker* free = MakeWorker("free", {6, 0, 12}, TwoSpots());
        AIController* guest = Customer({0, 1, 4});
        Frames(1);
        // An empty list is how a fully occupied worker looks to a customer, so no real watchers
        // are needed.
        full->emptySpots.clear();  // both spots taken
        bool drewFull = false;
        int frames = 0;
        while (!guest->targetWorker && frames++ < 60 * 10) {
            Frames(1);
            drewFull = drewFull || guest->targetWorker.get() == full;
        }
        EXPECT_FALSE(drewFull);
        EXPECT_EQ(guest->targetWorker.get(), free);
        EXPECT_EQ(free->emptySpots.size(), 1u);
        EXPECT_TRUE(full->emptySpots.empty());
    }
}

TEST_F(Behaviour, WithoutWorkersCustomersWanderInStretchesOfTwoToSevenSecondsAndNeverVisit) {
    AIController* guest = Customer({0, 1, 4});
    std::set<int> stretches;
    float previous = 0;
    for (int frame = 0; frame < 60 * 120; ++frame) {
        Frames(1);
        EXPECT_NE(std::string(guest->StateName()), "visiting");
        // The timer counts down, so a rise of more than half a second means a new stretch was
        // drawn. It is read in the frame of the draw, before any time comes off, and must
        // therefore be a whole number. The first two frames are skipped because they belong to the
        // guest's creation.
        if (guest->patrolTimer > previous + 0.5f && frame > 1) {
            float whole = std::round(guest->patrolTimer);
            EXPECT_FLOAT_EQ(guest->patrolTimer, whole);
            stretches.insert(static_cast<int>(whole));
        }
        previous = guest->patrolTimer;
    }
    ASSERT_FALSE(stretches.empty());
    EXPECT_GE(*stretches.begin(), 2);
    EXPECT_LE(*stretches.rbegin(), 7);
    // Even if every stretch lasted seven seconds, two minutes would hold about seventeen draws,
    // enough to expect three different lengths out of six.
    EXPECT_GE(stretches.size(), 3u);
}

TEST_F(Behaviour, TheDoubleTimeBoostSpeedsCustomersAndTheirAnimationUp) {
    AIController* guest = Customer({0, 1, 4});
    Frames(2);
    engine::NavMeshAgent* agent = guest->agent.get();
    ASSERT_NE(agent, nullptr);
    EXPECT_FLOAT_EQ(agent->speed, manager->agentSpeed);
    EXPECT_FLOAT_EQ(guest->animator->speed(), 1.0f);

    // The boost must take hold, and later let go, within one frame of the timer's change. Walking
    // and animation have different factors: an agentSpeed of 2 would become 3.6 while the
    // animation plays at 1.5.
    player->doubleTimeTimer = 30;
    Frames(1);
    EXPECT_FLOAT_EQ(agent->speed, manager->agentSpeed * 1.8f);
    EXPECT_FLOAT_EQ(guest->animator->speed(), 1.5f);

    player->doubleTimeTimer = 0;
    Frames(1);
    EXPECT_FLOAT_EQ(agent->speed, manager->agentSpeed);
    EXPECT_FLOAT_EQ(guest->animator->speed(), 1.0f);
}

TEST_F(Behaviour, AWalkPointAboveEmptySpaceOrInsideAWallIsNeverAcceptedAsADestination) {
    // The floor check's ray finds the floor under a point inside a wall, but no walkable area
    // lies near it: the guest would stand and wait for an arrival that cannot come.
    GameObject* wall = GameObject::Create("Wall");
    wall->transform().SetPosition({-6, 3, 14});
    wall->AddComponent<engine::BoxCollider>()->size = {3, 6, 3};
    wall->AddComponent<engine::NavMeshObstacle>();
    surface->BuildNavMesh();
    Frames(1);  // the corner points register
    // The first point lies far outside the floor. The second is in the middle of the wall, which
    // covers x from -7.5 to -4.5 and z from 12.5 to 15.5.
    for (const Vec3 refused : {Vec3{60, 0.2f, 60}, Vec3{-6, 0.2f, 14}}) {
        SCOPED_TRACE(refused.x);
        // With a single point in the list the draw can pick nothing else, so the refusal is
        // certain to be exercised.
        game::AISpawner::Points = {refused};
        AIController* guest = Customer({0, 1, 4});
        Seconds(0.5);
        EXPECT_FALSE(guest->destinationPointSet);
        EXPECT_EQ(guest->walkPoint, refused) << "it was drawn, and turned down";

        // Now a good point competes with the refused one over twenty seconds of draws. `accepted`
        // counts frames with a destination, not arrivals; it must end above zero, or the check
        // inside the loop would never have run.
        game::AISpawner::Points.push_back({5, 0.2f, 10});
        int accepted = 0;
        for (int frame = 0; frame < 60 * 20; ++frame) {
            Frames(1);
            guest->patrolTimer = 5;  // keep wandering
            if (guest->destinationPointSet) {
                ++accepted;
                EXPECT_NE(guest->walkPoint, refused);
            }
        }
        EXPECT_GT(accepted, 0);
        // Removes this guest so that the next pass has only its own.
        engine::Destroy(&guest->gameObject());
    }
}

TEST_F(Behaviour, AGuestCutOffFromTheWalkPointsIsPutBackAtTheSpawnerAndWalksOn) {
    // A platform past the floor's edge that no walk joins to the rest.
    GameObject* island = GameObject::Create("Island");
    island->transform().SetPosition({30, -0.5f, 10});
    island->AddComponent<engine::BoxCollider>()->size = {6, 1, 6};
    // Built after the platform is added, so that it has walkable floor of its own for the guest to
    // stand on.
    surface->BuildNavMesh();
    const Vec3 spawner{0, 0, 2};
    Spawner({}, spawner);
    AIController* guest = Customer({30, 1, 10});
    Seconds(0.5);
    ASSERT_TRUE(guest->agent->isOnNavMesh()) << "it stands on the platform";

    double backAt = -1;
    for (int frame = 0; frame < 60 * 10 && backAt < 0; ++frame) {
        Frames(1);
        // The platform spans x from 27 to 33 and no walk leads off it, so an x below 20 means the
        // guest was moved.
        if (guest->transform().position().x < 20) backAt = engine::Time::time();
    }
    ASSERT_GT(backAt, 0) << "still on the platform";
    EXPECT_LT(backAt, 5) << "the first release puts it back";
    EXPECT_LT(Ground(guest->transform().position(), spawner), 0.5f);
    // One log line shows that it was put back a single time, not repeatedly.
    EXPECT_EQ(LogLines("cut off at"), 1);
    Vec3 back = guest->transform().position();
    Seconds(2);
    EXPECT_GT(Ground(guest->transform().position(), back), 1.0f) << "walking to a walk point again";
}

TEST_F(Behaviour, AGuestWhoseFloorIsRebakedAwayIsPutOnTheNearestFloor) {
    const Vec3 spawner{0, 0, 2};
    Spawner({}, spawner);
    AIController* guest = Customer({8, 1, 20});
    Seconds(2);
    ASSERT_TRUE(guest->agent->isOnNavMesh());
    // A piece of furniture appears where the guest stands.
    const Vec3 where = guest->transform().position();
    GameObject* sofa = GameObject::Create("Sofa");
    sofa->transform().SetPosition({where.x, 0.5f, where.z});
    sofa->AddComponent<engine::BoxCollider>()->size = {4, 1, 4};
    sofa->AddComponent<engine::NavMeshObstacle>();
    game::GameManager::UpdateNavMeshRequest();
    // The request starts a countdown and does not bake at once, so this time covers the wait, the
    // bake and the guest's move.
    Seconds(0.3);
    EXPECT_TRUE(guest->agent->isOnNavMesh());
    const float moved = Ground(guest->transform().position(), where);
    // The sofa is four units wide and centred on where the guest stood, so leaving it takes a
    // clear move and not a small correction.
    EXPECT_GT(moved, 0.9f) << "off the furniture";
    EXPECT_LT(moved, game::AIController::kPlaceBackRadius);
    EXPECT_EQ(LogLines("was rebaked away; placed back at"), 1);
}

TEST_F(Behaviour, AStuckCustomerDropsItsWayGivesItsSpotBackAndWandersOn) {
    // The spot stands inside a solid block: the nearest reachable place is over a unit away,
    // so the customer would stand there for ever.
    GameObject* block = GameObject::Create("Block");
    block->transform().SetPosition({0, 1, 14});
    block->AddComponent<engine::BoxCollider>()->size = {4, 2, 4};
    block->AddComponent<engine::NavMeshObstacle>();
    surface->BuildNavMesh();
    // The worker's only spot has no offset, so it lies at the block's centre, two units from the
    // nearest side.
    game::Worker* singer = MakeWorker("singer", {0, 0, 14}, {{0, 0, 0}});
    AIController* guest = Customer({0, 1, 6});

    int frames = 0;
    while (!guest->targetWorker && frames++ < 60 * 5) Frames(1);
    ASSERT_EQ(guest->targetWorker.get(), singer);
    EXPECT_TRUE(singer->emptySpots.empty());

    // Works as a stopwatch: movement above 0.05 sets it back to -1 and the first slower frame
    // starts it again. At the release it therefore holds the start of the last standstill.
    // `frames` runs on from the loop above, so both share the thirty-second limit.
    double stoppedAt = -1;
    while (guest->targetWorker && frames++ < 60 * 30) {
        if (guest->agent->velocity().Length() > 0.05f) stoppedAt = -1;
        else if (stoppedAt < 0) stoppedAt = engine::Time::time();
        Frames(1);
    }
    ASSERT_FALSE(guest->targetWorker) << "released";
    ASSERT_GT(stoppedAt, 0);
    // Braking to a stop covers the last few centimetres, so the 1.25 s run from a little before.
    EXPECT_GT(engine::Time::time() - stoppedAt, 1.0);
    EXPECT_LT(engine::Time::time() - stoppedAt, 1.3);
    Vec3 last = guest->transform().position();
    // Index 0 is back in the worker's list and the guest holds -1, no spot; if only one side were
    // cleared, the spot would be lost or given out twice.
    EXPECT_EQ(singer->emptySpots, std::vector<std::int32_t>{0});
    EXPECT_EQ(guest->occupiedSpot, -1);
    EXPECT_GE(guest->patrolTimer, 4.9f);
    EXPECT_LE(guest->patrolTimer, 9.0f);
    EXPECT_EQ(std::string(guest->StateName()), "wandering");
    Seconds(1);
    EXPECT_GT(Ground(guest->transform().position(), last), 0.5f) << "walking to a walk point again";
}

TEST_F(Behaviour, ACustomerThatIsMerelySlowedIsNotReleased) {
    game::Worker* singer = MakeWorker("singer", {0, 0, 16}, TwoSpots());
    AIController* guest = Customer({0, 1, 2});
    int frames = 0;
    while (!guest->targetWorker && frames++ < 60 * 5) Frames(1);
    ASSERT_EQ(guest->targetWorker.get(), singer);
    // Slower than walking, but more than 0.1 units every 1.25 s.
    manager->agentSpeed = 0.2f;
    // At 0.2 units a second the guest covers 0.25 in 1.25 s, above the 0.1 that counts as
    // progress. The roughly twelve units to the spot take about a minute, well inside the limit of
    // two.
    while (guest->watchShow <= 0 && frames++ < 60 * 120) {
        Frames(1);
        ASSERT_EQ(guest->targetWorker.get(), singer);
    }
    EXPECT_GT(guest->watchShow, 0);
}

TEST_F(Behaviour, TheSceneDumpShowsEachCustomersStateTargetAndSpot) {
    game::Worker* singer = MakeWorker("singer", {0, 0, 12}, TwoSpots());
    AIController* guest = Customer({0, 1, 4});
    // The name is set so that the dump can be searched for the path "Guest".
    guest->gameObject().SetName("Guest");
    int frames = 0;
    while (!guest->targetWorker && frames++ < 60 * 5) Frames(1);
    ASSERT_TRUE(guest->targetWorker);

    nlohmann::json dump = engine::SceneDump::Dump();
    // Points into `dump`, which must stay alive and unchanged while the fields are read.
    const nlohmann::json* fields = nullptr;
    for (const auto& object : dump)
        if (object.value("path", "") == "Guest")
            for (const auto& component : object["components"])
                if (component.value("type", "") == "AIController") fields = &component["fields"];
    ASSERT_NE(fields, nullptr) << dump.dump(1).substr(0, 2000);
    EXPECT_EQ((*fields)["state"], "visiting");
    // A reference is dumped as the path of the object it points to. The spot is compared with the
    // live field because either of the two may have been taken.
    EXPECT_EQ((*fields)["targetWorker"], singer->gameObject().Path());
    EXPECT_EQ((*fields)["occupiedSpot"], guest->occupiedSpot);
}

}  // namespace
}  // namespace customers_test
