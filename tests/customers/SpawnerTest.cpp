/*
 * Checks how customers enter the scene, where they start and which places they can walk to. A
 * spawner numbers its customers "AI_0", "AI_1" and so on, and the same id is the preferences key
 * under which a customer's place is kept as "x|z". On the next start that place wins over the
 * spawn point, and a text that is no place sends the customer to the spawner itself. Instance and
 * Points are static and shared by the tests, so the fixture builds a scene before each one. The
 * last tests cover the text form of a place alone.
 */
#include <optional>
#include <string>

#include "CustomerScene.h"
#include "customers/SavedPosition.h"
#include "engine/tween/Tweens.h"
#include "establishment/Upgradable.h"

namespace customers_test {
namespace {

using game::AIController;
using game::AISpawner;

// Active customers only; the search leaves inactive objects out.
std::vector<AIController*> Customers() { return engine::Engine::Get().FindObjectsOfType<AIController>(); }

// Returns null when no active customer has the id.
AIController* CustomerWithId(const std::string& id) {
    for (AIController* c : Customers())
        if (c->AIActorId == id) return c;
    return nullptr;
}

class Spawning : public CustomerScene {
protected:
    void SetUp() override {
        CustomerScene::SetUp();
        BuildScene();
    }
    // The points differ in x, so a customer's start tells which point it came from. The middle one
    // lies half a unit up, which shows that the point's own height is not used.
    static std::vector<Vec3> Entrance() { return {{-2, 0, 1}, {0, 0, 0.5f}, {2, 0, 1}}; }
};

TEST_F(Spawning, TheFirstRunNumbersOneCustomerPerSpawnPointAtGroundPositionsOneUnitUp) {
    AISpawner* spawner = Spawner(Entrance());
    // The number the next customer will get: 0, 1 and 2 are taken.
    EXPECT_EQ(spawner->AIIndex, 3);
    for (int i = 0; i < 3; ++i) {
        AIController* c = CustomerWithId("AI_" + std::to_string(i));
        ASSERT_NE(c, nullptr) << i;
        Vec3 expected{Entrance()[i].x, 1, Entrance()[i].z};
        EXPECT_EQ(c->transform().position(), expected);
    }
    EXPECT_EQ(Customers().size(), 3u);
}

TEST_F(Spawning, ASecondSceneStartPutsEveryCustomerBackWhereItWasLastSaved) {
    // In place before the spawner, so the customers have somewhere to go from the start and their
    // saved places move away from the entrance.
    WalkPoints(Corners());
    Spawner(Entrance());
    Seconds(6.5);  // walking; saved every second
    std::vector<std::string> saved;
    for (int i = 0; i < 3; ++i) {
        std::string key = "AI_" + std::to_string(i);
        ASSERT_TRUE(engine::PlayerPrefs::HasKey(key)) << key;
        saved.push_back(engine::PlayerPrefs::GetString(key));
        std::optional<engine::Vec2> p = game::ParseSavedPosition(saved.back());
        ASSERT_TRUE(p);
        // The last save was within the last second of walking.
        EXPECT_LT(Ground(CustomerWithId(key)->transform().position(), {p->x, 0, p->y}), 1.5f * manager->agentSpeed);
        // Without this the test could pass on customers that never moved, since a restored place
        // would then look the same as a fresh spawn.
        EXPECT_GT(Ground({p->x, 0, p->y}, Entrance()[static_cast<std::size_t>(i)]), 0.5f) << "it had walked";
    }

    // The preferences outlive the reload. The texts were copied beforehand because the new
    // customers start saving under the same keys again.
    Reload();
    AISpawner* spawner = Spawner(Entrance());
    EXPECT_EQ(spawner->AIIndex, 3);
    for (int i = 0; i < 3; ++i) {
        std::string key = "AI_" + std::to_string(i);
        std::optional<engine::Vec2> p = game::ParseSavedPosition(saved[static_cast<std::size_t>(i)]);
        AIController* c = CustomerWithId(key);
        ASSERT_NE(c, nullptr);
        // The second number of the text is the world's z, and the height is 1 and not stored. Both
        // sides come from the same text, so the comparison can be exact.
        EXPECT_EQ(c->transform().position(), (Vec3{p->x, 1, p->y})) << key;
    }
}

TEST_F(Spawning, ACustomerBroughtByAnObjectTakesTheNextNumberAndItsSavedPlace) {
    AISpawner* spawner = Spawner(Entrance(), {0, 0, 3});
    // Written after the spawner has used up 0 to 2, so it belongs to the next customer, number 3.
    engine::PlayerPrefs::SetString("AI_3", "4.5|7.25");
    spawner->SpawnCustomer();
    AIController* fourth = CustomerWithId("AI_3");
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->transform().position(), (Vec3{4.5f, 1, 7.25f}));

    spawner->SpawnCustomer();  // no key: at the spawner, all three coordinates
    AIController* fifth = CustomerWithId("AI_4");
    ASSERT_NE(fifth, nullptr);
    // The spawner's own position is taken as it is, so the height stays 0 and is not raised to 1.
    EXPECT_EQ(fifth->transform().position(), (Vec3{0, 0, 3}));
    EXPECT_EQ(spawner->AIIndex, 5);
}

TEST_F(Spawning, AnUpgradableCompletedInAnEarlierSceneBringsItsCustomerBackWhileRestoring) {
    engine::PlayerPrefs::SetString("AI_3", "-3|9");
    // The stored 50 equals the price of the single level set below, so the restoring completes
    // that level and brings its customer.
    engine::PlayerPrefs::SetInt("parlour_stage", 50);  // its one level was paid in full
    // The spawner comes first and takes 0 to 2, which leaves "AI_3" for the customer of the stage.
    Spawner(Entrance());
    GameObject* o = GameObject::Create("Stage");
    // Kept inactive while its fields are filled in: activation starts the component, which needs
    // its identifier and prices by then.
    o->SetActive(false);
    auto* stage = o->AddComponent<game::Upgradable>();
    stage->identifier = "parlour_stage";
    stage->InstatiateAIOnUpdate = true;
    stage->upgradeDatas.emplace_back();
    stage->upgradeDatas.back().UpgradePrice = 50;
    o->SetActive(true);
    Seconds(3);
    ASSERT_EQ(stage->upgradeLevel, 1);
    AIController* brought = CustomerWithId("AI_3");
    ASSERT_NE(brought, nullptr);
    EXPECT_EQ(Customers().size(), 4u);
    // It has been walking since it came, hence the 4 units. The entrance points are more than 8
    // away, so the two starts cannot be confused.
    EXPECT_LT(Ground(brought->transform().position(), {-3, 0, 9}), 4.0f) << "started at its saved place";
}

TEST_F(Spawning, ASecondSpawnerRemovesItselfAndSpawnsNothing) {
    AISpawner* first = Spawner(Entrance());
    WalkPoints({{1, 0.2f, 5}});
    Frames(1);
    // Holds on to the object and not to the component, because the component is gone after the
    // next frame.
    GameObject* second = &Spawner(Entrance())->gameObject();
    Frames(1);
    EXPECT_EQ(AISpawner::Instance.get(), first);
    // Only the component goes; the object that carried it stays.
    EXPECT_EQ(second->GetComponent<AISpawner>(), nullptr);
    EXPECT_EQ(Customers().size(), 3u);
    EXPECT_EQ(AISpawner::Points.size(), 1u) << "the walk points are kept";
}

TEST_F(Spawning, ASavedPositionThatIsNoPlaceIsLoggedOnceAndTheCustomerStartsAtTheSpawner) {
    // A damaged or hand-edited store: a decimal comma, a word, a place beyond any layout.
    const char* texts[] = {"12,5|3", "x|1", "1e30|1e30"};
    // A good text among the bad ones shows that each key is judged by itself.
    engine::PlayerPrefs::SetString("AI_0", "1.5|2");
    for (int i = 0; i < 3; ++i) engine::PlayerPrefs::SetString("AI_" + std::to_string(i + 1), texts[i]);
    const Vec3 at{0, 0, 3};
    AISpawner* spawner = Spawner({{-3, 0, 1}, {-1, 0, 1}, {1, 0, 1}, {3, 0, 1}}, at);
    EXPECT_EQ(CustomerWithId("AI_0")->transform().position(), (Vec3{1.5f, 1, 2}));
    for (int i = 0; i < 3; ++i) {
        std::string key = "AI_" + std::to_string(i + 1);
        SCOPED_TRACE(texts[i]);
        // The spawner's position at z 3, not the customer's spawn point at z 1.
        EXPECT_EQ(CustomerWithId(key)->transform().position(), at);
        EXPECT_EQ(LogLines("'" + std::string(texts[i]) + "' under '" + key + "'"), 1);
    }
    engine::PlayerPrefs::SetString("AI_4", "1e30|1e30");
    spawner->SpawnCustomer();
    EXPECT_EQ(CustomerWithId("AI_4")->transform().position(), at) << "brought by an object";
    // Just over the one second between saves, so each customer has written its place once and the
    // bad texts are replaced.
    Seconds(1.1);
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(game::ParseSavedPosition(engine::PlayerPrefs::GetString("AI_" + std::to_string(i))))
            << "overwritten by a good one";
}

TEST_F(Spawning, WalkPointsUnderAHiddenTileJoinWhenTheTileIsShown) {
    Spawner(Entrance());
    GameObject* tile = GameObject::Create("Tile");
    tile->SetActive(false);
    // The point sits two levels below the tile, so it is inactive only through its ancestors and
    // joins when they are shown.
    GameObject* points = GameObject::Create("WalkPoints", &tile->transform());
    GameObject* point = GameObject::Create("WalkPoint_0", &points->transform());
    point->transform().SetPosition({6, 0.2f, 14});
    point->AddComponent<game::AIPoints>();
    WalkPoints({{-6, 0.2f, 4}});
    Frames(2);
    EXPECT_EQ(AISpawner::Points, (std::vector<Vec3>{{-6, 0.2f, 4}}));
    tile->SetActive(true);
    Frames(1);
    EXPECT_EQ(AISpawner::Points, (std::vector<Vec3>{{-6, 0.2f, 4}, {6, 0.2f, 14}}));
}

TEST_F(Spawning, WalkPointsOfATileThatPopsInTakeTheirPlaceOnceItHasGrown) {
    Spawner(Entrance());
    GameObject* tile = GameObject::Create("Tile");
    tile->SetActive(false);
    tile->transform().SetPosition({6, 0, 14});
    GameObject* point = GameObject::Create("WalkPoint_0", &tile->transform());
    point->transform().SetLocalPosition({-3, 0.2f, 3});
    point->AddComponent<game::AIPoints>();
    // Shown as a live unlock shows it: grown from nothing.
    tile->SetActive(true);
    // At scale zero the point's world position falls together with the tile's origin (6, 0, 14). A
    // point registered now has to be brought up to date when the tile has grown.
    tile->transform().SetLocalScale(Vec3::Zero());
    engine::Tweens::Scale(tile->transform(), 1.0f, 0.35f);
    Frames(2);
    ASSERT_EQ(AISpawner::Points.size(), 1u);
    EXPECT_LT(Ground(AISpawner::Points[0], {6, 0, 14}), 1.0f) << "registered while still small";
    Seconds(0.5);
    // Still one entry: it was moved, not registered a second time. At full scale the local (-3,
    // 0.2, 3) lies at x 6 - 3 = 3 and z 14 + 3 = 17.
    ASSERT_EQ(AISpawner::Points.size(), 1u);
    EXPECT_LT(Ground(AISpawner::Points[0], {3, 0, 17}), 1e-4f);
}

TEST_F(Spawning, EveryNewSpawnerStartsTheWalkPointsAfresh) {
    WalkPoints({{-6, 0.2f, 4}});
    Spawner(Entrance());
    Frames(1);
    // The walk point was made before the spawner and still counts, as it registers once the frames
    // run.
    EXPECT_EQ(AISpawner::Points.size(), 1u);
    Reload();
    Spawner(Entrance());
    // The list is static and would otherwise keep the point of the scene before; the new scene has
    // none.
    EXPECT_TRUE(AISpawner::Points.empty());
}

TEST(SavedPosition, ReadsOnlyTwoNumbersWithinAnyLayoutsReachAroundOneBar) {
    struct Case {
        const char* text;
        std::optional<engine::Vec2> expected;
    };
    // Blanks around a number and exponents are read. A second bar, trailing letters, nan and inf
    // are refused. The limit is 10000 either way and belongs to the range: -10000 passes, 10001
    // does not.
    const Case cases[] = {
        {"1.5|-2.25", engine::Vec2{1.5f, -2.25f}},
        {"3|4", engine::Vec2{3, 4}},
        {" 7.5 | 8 ", engine::Vec2{7.5f, 8}},
        {"1e2|-0.5", engine::Vec2{100, -0.5f}},
        {"12,5|3", std::nullopt},
        {"1|2|3", std::nullopt},
        {"1;2", std::nullopt},
        {"|", std::nullopt},
        {"", std::nullopt},
        {"1|", std::nullopt},
        {"x|1", std::nullopt},
        {"nan|1", std::nullopt},
        {"inf|0", std::nullopt},
        {"1.5abc|2", std::nullopt},
        {"1e30|1e30", std::nullopt},
        {"-10000|10000", engine::Vec2{-10000, 10000}},
        {"10001|0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<engine::Vec2> got = game::ParseSavedPosition(c.text);
        // Ends the test on a mismatch, so both sides hold a value when they are read below.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.expected);
        }
    }
}

TEST(SavedPosition, WritesXBarZWithADotAndReadsItBackExactly) {
    // The height 9 is dropped and only x and z are written.
    EXPECT_EQ(game::FormatSavedPosition({1.5f, 9, -0.25f}), "1.5|-0.25");
    EXPECT_EQ(game::FormatSavedPosition({-12, 0, 3}), "-12|3");
    // Values whose decimals do not fit a float exactly. The comparison is exact, so the text has
    // to carry enough digits to give the same float back.
    for (Vec3 p : {Vec3{0.1f, 1, 123.456f}, Vec3{-19.999f, 0, 1e-4f}, Vec3{3.14159f, 2, -2.71828f}}) {
        std::optional<engine::Vec2> back = game::ParseSavedPosition(game::FormatSavedPosition(p));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->x, p.x);
        EXPECT_EQ(back->y, p.z);
    }
}

}  // namespace
}  // namespace customers_test
