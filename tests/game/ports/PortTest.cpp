/*
 * Checks that a port gives access to a component by its interface for as long as that component
 * lives: empty before one wakes, filled when it does, empty again after it is destroyed, and left
 * alone by a duplicate. The tests build managers and avatar through the fixture, then watch the
 * port itself or the income that a bought level adds through it.
 */
#include "game/Port.h"

#include <gtest/gtest.h>

#include "GameplayFixture.h"
#include "engine/core/Engine.h"
#include "game/Avatar.h"
#include "game/GameScreen.h"

namespace {

using game::Port;

class PortTest : public gameplay_test::GameplayFixture {
protected:
    // A level of the given price bought outright, as the free upgrade does.
    game::Upgradable* BoughtObject(const std::string& identifier, std::int32_t price) {
        game::Upgradable* sofa = Object(identifier, {price, price});
        Frames(1);
        sofa->FreeUpgrade();
        return sofa;
    }
};

TEST_F(PortTest, TheAvatarServesTheEstablishmentThroughItsPortOnceAwake) {
    Managers();
    EXPECT_EQ(Port<game::Avatar>::Get(), nullptr) << "no avatar yet";
    Avatar();
    EXPECT_EQ(Port<game::Avatar>::Get(), player);
    Frames(1);
    BoughtObject("Sofa", 900);
    EXPECT_EQ(player->Revenue(), game::PlayerController::kStartingRevenue + 900 / 3)
        << "the upgradable raised the income of the avatar it cannot name";
}

TEST_F(PortTest, APortReadsEmptyOnceItsComponentIsGoneAndTheNextOneTakesItOver) {
    Managers();
    game::PlayerController* first = Avatar();
    Frames(1);
    engine::Destroy(&first->gameObject());
    // The port is read after a frame has run, which lets the destruction take effect.
    Frames(1);
    EXPECT_EQ(Port<game::Avatar>::Get(), nullptr);
    BoughtObject("Sofa", 900);  // nobody to pay: the level completes all the same

    game::PlayerController* second = Avatar();
    EXPECT_EQ(Port<game::Avatar>::Get(), second);
    Frames(1);
    BoughtObject("Table", 300);
    EXPECT_EQ(second->Revenue(), game::PlayerController::kStartingRevenue + 300 / 3);
}

TEST_F(PortTest, ADuplicateManagerNeitherTakesTheInstanceSlotNorThePorts) {
    Managers();
    Avatar();
    // Kept aside before the second set is built, because Managers and Avatar overwrite the
    // fixture's ui and player with the newcomers.
    game::PlayerController* original = player;
    game::UIManager* screen = ui;
    Managers();  // a second set, as a scene that carries its own would bring
    Avatar();
    EXPECT_EQ(Port<game::Avatar>::Get(), original);
    EXPECT_EQ(Port<game::GameScreen>::Get(), screen);
    EXPECT_EQ(game::UIManager::Instance.get(), screen);
}

}  // namespace
