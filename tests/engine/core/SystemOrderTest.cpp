#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "CoreTestSupport.h"

namespace coretest {
namespace {

using engine::Engine;
using engine::Phase;
using ::testing::ElementsAre;

using SystemOrderTest = CoreTest;

// A system that records its name each time it runs.
Engine::SystemId Recording(Phase phase, const std::string& name) {
    return Engine::Get().AddSystem(phase, name, [name] { Calls().push_back(name); });
}

TEST_F(SystemOrderTest, EngineSystemsRunInTheDeclaredOrderWhateverOrderTheyWereFirstUsedIn) {
    // First use decides when a module adds its system: a scene whose first tween comes before
    // its first animator or walking character adds them the other way round.
    const std::vector<std::vector<std::string>> firstUses = {
        {"tweens", "particles", "animators", "agents"},
        {"particles", "agents", "tweens", "animators"},
        {"agents", "animators", "particles", "tweens"},
    };
    for (const auto& added : firstUses) {
        SCOPED_TRACE(::testing::PrintToString(added));
        Engine::Get().Reset();
        for (const std::string& name : added) Recording(Phase::AfterUpdate, name);
        Frame();
        EXPECT_THAT(Take(), ElementsAre("agents", "animators", "particles", "tweens"));
    }
}

TEST_F(SystemOrderTest, TheRunnersStateLogReadsTheFrameBeforeTheStoreCommitsIt) {
    Recording(Phase::FrameEnd, "preferences");
    Recording(Phase::FrameEnd, "state log");
    Recording(Phase::FrameStart, "platform");
    Recording(Phase::FrameStart, "state log");
    Frame();
    EXPECT_THAT(Take(), ElementsAre("state log", "platform", "state log", "preferences"));
}

TEST_F(SystemOrderTest, UnlistedSystemsRunAfterTheListedOnesOfTheirPhaseInTheOrderAdded) {
    Recording(Phase::AfterUpdate, "second own");
    Recording(Phase::AfterUpdate, "tweens");
    Recording(Phase::AfterUpdate, "third own");
    Recording(Phase::AfterUpdate, "agents");
    Frame();
    EXPECT_THAT(Take(), ElementsAre("agents", "tweens", "second own", "third own"));
}

TEST_F(SystemOrderTest, ASystemThatRemovesItselfLetsTheNextOneRunInTheSameFrame) {
    Engine::SystemId once = 0;
    once = Engine::Get().AddSystem(Phase::AfterUpdate, "agents", [&once] {
        Calls().push_back("agents");
        Engine::Get().RemoveSystem(once);
    });
    Recording(Phase::AfterUpdate, "animators");
    Frame();
    EXPECT_THAT(Take(), ElementsAre("agents", "animators"));
    Frame();
    EXPECT_THAT(Take(), ElementsAre("animators"));
}

TEST_F(SystemOrderTest, ASystemAddedWhileItsPhaseRunsTakesItsPlaceEachRunningOnceAFrame) {
    // Added by the last one: agents belong before it (next frame), particles after the running
    // animators (this frame); nothing runs twice.
    bool added = false;
    Engine::Get().AddSystem(Phase::AfterUpdate, "animators", [&added] {
        Calls().push_back("animators");
        if (added) return;
        added = true;
        Recording(Phase::AfterUpdate, "particles");
        Recording(Phase::AfterUpdate, "agents");
    });
    Frame();
    EXPECT_THAT(Take(), ElementsAre("animators", "particles"));
    Frame();
    EXPECT_THAT(Take(), ElementsAre("agents", "animators", "particles"));
}

}  // namespace
}  // namespace coretest
