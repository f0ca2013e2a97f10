/*
 * Checks what a destroy request does and when: the target is marked at once, the frame plays on,
 * and only at its end do OnDisable and OnDestroy run and the Refs go empty. The tests build
 * objects with Make, ask for destruction directly or from a spy's `on` hook, step the engine, and
 * compare the calls that Take returns. Delayed requests wait on scaled game time, and
 * DestroyImmediate acts in the middle of a phase. Where a test compares a whole call list, it
 * calls Take first to drop the calls from creation.
 */
#include <gmock/gmock.h>

#include "CoreTestSupport.h"

namespace coretest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using engine::GameObject;
using engine::Ref;

using DestroyTest = CoreTest;

TEST_F(DestroyTest, DestroyedObjectStaysReachableUntilTheEndOfTheFrame) {
    Spy* killer = Make<EarlySpy>("killer");
    Spy* victim = Make("victim");
    Ref<GameObject> object = &victim->gameObject();
    Ref<Spy> component = victim;
    bool reachableAfterRequest = false;
    killer->on["Update"] = [&](Spy&) {
        // The request hides the object from Find at once, while both Refs and the pointer stay
        // usable for the rest of the frame.
        engine::Destroy(object.get());
        reachableAfterRequest = object && component && engine::Engine::Get().Find("victim") == nullptr &&
                                object->IsDestroyRequested();
    };
    Frame();
    EXPECT_TRUE(reachableAfterRequest);
    EXPECT_FALSE(object);
    EXPECT_FALSE(component);
    std::vector<std::string> calls = Take();
    EXPECT_LT(IndexOf(calls, "victim:LateUpdate"), IndexOf(calls, "victim:OnDestroy"));
    EXPECT_EQ(engine::Engine::Get().Objects().size(), 1u);
}

TEST_F(DestroyTest, StaleRefStaysEmptyWhenItsSlotIsReused) {
    GameObject* a = GameObject::Create("a");
    Ref<GameObject> old = a;
    engine::Destroy(a);
    Frame();
    std::size_t live = engine::Object::LiveCount();
    GameObject* b = GameObject::Create("b");  // takes a free slot, likely the one just freed
    EXPECT_EQ(engine::Object::LiveCount(), live + 2);  // the object and its transform
    EXPECT_FALSE(old);
    // Even if b sits in a's old slot, the old Ref must not match it; a Ref made from b itself
    // must.
    EXPECT_FALSE(old == b);
    EXPECT_EQ(Ref<GameObject>(b).get(), b);
}

TEST_F(DestroyTest, ChildrenGoWithTheirParentAllDisabledBeforeAnyIsDestroyed) {
    Spy* p = Make("p");
    Spy* c = Make("c", &p->gameObject());
    Spy* g = Make("g", &c->gameObject());
    Ref<Spy> refs[] = {p, c, g};
    Frame();
    Take();

    engine::Destroy(&p->gameObject());
    // Children are torn down with p, but all three still get their full set of updates in this
    // frame first. kFixedFrame makes that exactly one FixedUpdate each.
    Frame(kFixedFrame);
    for (auto& r : refs) EXPECT_FALSE(r);
    EXPECT_THAT(Take(), ElementsAre("p:FixedUpdate", "c:FixedUpdate", "g:FixedUpdate", "p:Update", "c:Update", "g:Update", "p:LateUpdate", "c:LateUpdate", "g:LateUpdate",
                                    "p:OnDisable", "c:OnDisable", "g:OnDisable", "p:OnDestroy", "c:OnDestroy",
                                    "g:OnDestroy"));
    EXPECT_TRUE(engine::Engine::Get().Objects().empty());
}

TEST_F(DestroyTest, DelayedDestroyRunsOnTheGameClock) {
    Spy* s = Make("s");
    Ref<Spy> ref = s;
    engine::Destroy(s, 0.5f);
    // 29 frames of 1/60 s make 0.483 s, still short of 0.5; the 30th frame reaches it.
    Frames(29);
    EXPECT_TRUE(ref) << "0.483 s have passed";
    Frame();
    EXPECT_FALSE(ref) << "0.5 s have passed";
    EXPECT_EQ(engine::Engine::Get().Objects().size(), 1u) << "only the component went";
}

TEST_F(DestroyTest, DelayedDestroyWaitsWhileTheGameClockIsStopped) {
    GameObject* o = GameObject::Create("o");
    Ref<GameObject> ref = o;
    engine::Destroy(o, 0.25f);
    engine::Time::SetTimeScale(0);
    // At scale 0 the clock gains nothing in these 120 frames. Back at scale 1, 14 frames give
    // 0.233 s and the 15th reaches the 0.25 s delay.
    Frames(120);
    EXPECT_TRUE(ref);
    engine::Time::SetTimeScale(1);
    Frames(14);
    EXPECT_TRUE(ref);
    Frame();
    EXPECT_FALSE(ref);
}

struct DestroyState {
    const char* name;
    bool woken;
    bool enabled;
    std::vector<std::string> expected;
};

class DestroyInState : public CoreTest, public ::testing::WithParamInterface<DestroyState> {};

TEST_P(DestroyInState, OnDestroyRunsOnlyForWokenComponents) {
    const DestroyState& st = GetParam();
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    Spy* s = Make("s", parent);
    // Set while the parent is inactive, so a disabled component has never had OnEnable and owes no
    // OnDisable later.
    s->SetEnabled(st.enabled);
    if (st.woken) parent->SetActive(true);
    Frame();
    Take();
    engine::Destroy(parent);
    Frame();
    std::vector<std::string> calls = Take();
    // The destroying frame still updates a live component, so all three update callbacks, which
    // share this ending, are dropped before comparing.
    std::erase_if(calls, [](const std::string& c) { return c.ends_with("Update"); });
    EXPECT_EQ(calls, st.expected);
}

INSTANTIATE_TEST_SUITE_P(
    States, DestroyInState,
    ::testing::Values(DestroyState{"NeverWoken", false, true, {}},
                      DestroyState{"WokenButDisabled", true, false, {"s:OnDestroy"}},
                      DestroyState{"Live", true, true, {"s:OnDisable", "s:OnDestroy"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DestroyTest, DestroyingOthersDuringUpdateIsSafeAndRunsOnDestroyOnce) {
    Spy* a = Make("a");
    Spy* b = Make("b");
    Spy* c = Make("c");
    Frame();
    Take();
    // a destroys b's component and b's object; b destroys itself too; c's OnDestroy asks for
    // another object, which goes in the same frame.
    Ref<GameObject> extraRef = GameObject::Create("extra");
    // The hooks on a run again in the second frame, so they hold Refs: by then b and c are gone
    // and the tests for empty skip them.
    Ref<Spy> rb = b, rc = c;
    a->on["Update"] = [rb](Spy&) {
        if (!rb) return;
        engine::Destroy(rb.get());
        engine::Destroy(&rb->gameObject());
    };
    b->on["Update"] = [](Spy& self) { engine::Destroy(&self); };
    c->on["OnDestroy"] = [extraRef](Spy&) { engine::Destroy(extraRef.get()); };
    a->on["LateUpdate"] = [rc](Spy&) {
        if (rc) engine::Destroy(&rc->gameObject());
    };
    Frame();
    std::vector<std::string> calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "b:OnDestroy"), 1);
    EXPECT_GE(IndexOf(calls, "c:Update"), 0);
    EXPECT_FALSE(extraRef);
    Frame(kFixedFrame);
    EXPECT_THAT(Take(), ElementsAre("a:FixedUpdate", "a:Update", "a:LateUpdate"));
}

TEST_F(DestroyTest, DestroyImmediateDuringUpdateSkipsTheDestroyedAndKeepsTheRest) {
    Spy* a = Make("a");
    Spy* b = Make("b");
    Make("c");
    Make("d");
    Frame();
    Take();
    a->on["Update"] = [b](Spy&) { engine::Engine::Get().DestroyImmediate(&b->gameObject()); };
    // b's teardown shows up between a's and c's Update. c must still get its turn, which a loop
    // over a shifted list would miss, and b gets neither Update nor LateUpdate.
    Frame(kFixedFrame);
    EXPECT_THAT(Take(), ElementsAre("a:FixedUpdate", "b:FixedUpdate", "c:FixedUpdate", "d:FixedUpdate", "a:Update", "b:OnDisable", "b:OnDestroy", "c:Update", "d:Update", "a:LateUpdate",
                                    "c:LateUpdate", "d:LateUpdate"));
}

TEST_F(DestroyTest, DestroyingATransformIsRefused) {
    LogCapture errors;
    GameObject* o = GameObject::Create("o");
    engine::Destroy(&o->transform());
    Frame();
    EXPECT_TRUE(errors.Contains("Transform"));
    EXPECT_EQ(engine::Engine::Get().Objects().size(), 1u);
}

}  // namespace
}  // namespace coretest
