/*
 * Checks what Instantiate makes of a small hierarchy: which values are copied, where references
 * point, when callbacks run, and the placement and scene of the copy. Components describe
 * themselves in Fields, which visits scene data through Field and run-time data through State; a
 * copy receives the first and starts afresh with the second. CloneTest builds a root with two
 * children before each test, and its parameterized fixtures vary the placement or a float value.
 * Callbacks are read with Take, which also empties the record, so tests call it first to drop what
 * the set-up caused.
 */
#include <gmock/gmock.h>

#include <cstring>
#include <limits>

#include "CoreTestSupport.h"

namespace coretest {
namespace {

using engine::GameObject;
using engine::Quat;
using engine::Ref;
using engine::Transform;
using engine::Vec3;

// A plain struct, not a component, that carries a reference. It lets the tests check that
// references are also redirected inside the elements of a vector.
struct Slot {
    Ref<GameObject> who;
    int count = 0;
    void Fields(engine::FieldVisitor& v) {
        engine::Field(v, "who", who);
        engine::Field(v, "count", count);
    }
};

// Holds references directly, in a vector and inside structs in a vector, next to plain values and
// run-time state, so one component covers the ways a copy must treat a member.
class Linker : public Spy {
    MANSION_COMPONENT(Linker, Spy)

public:
    void Fields(engine::FieldVisitor& v) override {
        // The base describes its own fields first; without this call they would be missing from
        // the description.
        Base::Fields(v);
        engine::Field(v, "peer", peer);
        engine::Field(v, "target", target);
        engine::Field(v, "path", path);
        engine::Field(v, "slots", slots);
        engine::Field(v, "speed", speed);
        engine::Field(v, "label", label);
        // hits and lastSeen are visited as State, which is what keeps them out of the copy.
        engine::State(v, "hits", hits);
        engine::State(v, "lastSeen", lastSeen);
    }
    Ref<Linker> peer;
    Ref<GameObject> target;
    std::vector<Ref<Transform>> path;
    std::vector<Slot> slots;
    float speed = 1;
    std::string label;
    int hits = 0;
    Ref<GameObject> lastSeen;
};

class CloneTest : public CoreTest {
protected:
    // root -> {a, b}; the three link in a ring and to the outside object.
    void SetUp() override {
        CoreTest::SetUp();
        outside = GameObject::Create("outside");
        root = Make<Linker>("root");
        a = Make<Linker>("a", &root->gameObject());
        b = Make<Linker>("b", &root->gameObject());
        root->peer = a;
        a->peer = b;
        b->peer = root;
        root->target = outside;
        a->target = &b->gameObject();
        b->target = &root->gameObject();
        // One entry inside the hierarchy, one outside and one null, which are the three outcomes a
        // copied reference can have.
        root->path = {&a->transform(), &outside->transform(), nullptr};
        root->slots = {{&b->gameObject(), 2}, {outside, 3}};
        root->speed = 3.5f;
        root->label = "boss";
        // Set to something other than the defaults, so that run-time state wrongly carried into a
        // copy would show.
        root->hits = 7;
        root->lastSeen = outside;
        // A disabled component is still woken but gets neither OnEnable nor Start, which the
        // callback tests rely on.
        b->SetEnabled(false);
        a->gameObject().SetTag("Worker");
        a->gameObject().SetLayer(5);
        root->transform().SetLocalPosition({1, 2, 3});
        a->transform().SetLocalPosition({0, 1, 0});
    }
    GameObject* outside = nullptr;
    Linker *root = nullptr, *a = nullptr, *b = nullptr;
};

TEST_F(CloneTest, ReferencesInsideTheCopyPointIntoTheCopyAndOutsideOnesStay) {
    GameObject* copy = engine::Instantiate(root->gameObject());
    ASSERT_NE(copy, &root->gameObject());
    Linker* croot = copy->GetComponent<Linker>();
    ASSERT_EQ(copy->transform().childCount(), 2u);
    // Children keep their order in the copy, so index 0 is the copy of a and index 1 the copy of
    // b.
    Linker* ca = copy->transform().GetChild(0)->gameObject().GetComponent<Linker>();
    Linker* cb = copy->transform().GetChild(1)->gameObject().GetComponent<Linker>();
    ASSERT_TRUE(croot && ca && cb);

    // The three peers form a ring, so no order of copying could have each target ready before the
    // reference to it.
    EXPECT_EQ(croot->peer.get(), ca);
    EXPECT_EQ(ca->peer.get(), cb);
    EXPECT_EQ(cb->peer.get(), croot);
    EXPECT_EQ(croot->target.get(), outside);
    EXPECT_EQ(ca->target.get(), &cb->gameObject());
    // b pointed at the root object, so its copy must point at the object that Instantiate
    // returned.
    EXPECT_EQ(cb->target.get(), copy);
    ASSERT_EQ(croot->path.size(), 3u);
    EXPECT_EQ(croot->path[0].get(), &ca->transform());
    EXPECT_EQ(croot->path[1].get(), &outside->transform());
    EXPECT_FALSE(croot->path[2]);
    ASSERT_EQ(croot->slots.size(), 2u);
    EXPECT_EQ(croot->slots[0].who.get(), &cb->gameObject());
    EXPECT_EQ(croot->slots[0].count, 2);
    EXPECT_EQ(croot->slots[1].who.get(), outside);

    // The original is untouched.
    EXPECT_EQ(root->peer.get(), a);
    // Redirecting references must change those of the copy and leave the original's as they were.
    EXPECT_EQ(a->target.get(), &b->gameObject());
}

TEST_F(CloneTest, SceneFieldsAreCopiedAndRunTimeStateIsNot) {
    GameObject* copy = engine::Instantiate(root->gameObject());
    Linker* croot = copy->GetComponent<Linker>();
    GameObject& ca = copy->transform().GetChild(0)->gameObject();
    Linker* cb = copy->transform().GetChild(1)->gameObject().GetComponent<Linker>();
    EXPECT_EQ(croot->speed, 3.5f);
    EXPECT_EQ(croot->label, "boss");
    // Back to the initial 0, although the original holds 7.
    EXPECT_EQ(croot->hits, 0);
    EXPECT_FALSE(croot->lastSeen);
    EXPECT_FALSE(cb->enabled());
    EXPECT_EQ(ca.tag(), "Worker");
    EXPECT_EQ(ca.layer(), 5);
    // The copied child keeps its name with nothing added.
    EXPECT_EQ(ca.name(), "a");
    EXPECT_VEC_NEAR(ca.transform().localPosition(), Vec3(0, 1, 0));
}

TEST_F(CloneTest, CopyIsWokenAtOnceAndStartsInTheNextStartPass) {
    // Lets the originals run their Start, and Take then clears the record, so what follows comes
    // from the copy.
    Frame();
    Take();
    GameObject* copy = engine::Instantiate(root->gameObject());
    (void)copy;
    // No frame has run yet, so these calls come from Instantiate itself. The parent goes before
    // its children, and b has no OnEnable because it is disabled.
    EXPECT_THAT(Take(),
                ::testing::ElementsAre("root:Awake", "root:OnEnable", "a:Awake", "a:OnEnable", "b:Awake"));
    Frame();
    std::vector<std::string> calls = Take();
    // The copy has the same names as the original, so a count of 1 means that only one of the two
    // started.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "root:Start"), 1) << "the original started last frame";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "b:Start"), 0) << "disabled in the copy too";
}

TEST_F(CloneTest, InactiveOriginalGivesAnInactiveCopyThatWakesWhenActivated) {
    root->gameObject().SetActive(false);
    // Drops the calls recorded so far, including those caused by the deactivation.
    Take();
    GameObject* copy = engine::Instantiate(root->gameObject());
    EXPECT_FALSE(copy->activeSelf());
    // Even Awake waits until the copy is activated; it then runs in the same order as for an
    // active copy.
    EXPECT_THAT(Take(), ::testing::IsEmpty());
    copy->SetActive(true);
    EXPECT_THAT(Take(),
                ::testing::ElementsAre("root:Awake", "root:OnEnable", "a:Awake", "a:OnEnable", "b:Awake"));
}

struct PlacementCase {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores, and it must differ between cases.
    const char* name;
    enum Form { ParentKeepLocal, ParentKeepWorld, PositionRotation, PositionRotationParent, NoParent } form;
};

class Placement : public CloneTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, CopyLandsWhereTheFormOfInstantiateSays) {
    GameObject* holder = GameObject::Create("holder");
    // The holder is moved and turned, so keeping the local placement and keeping the world
    // placement give different results.
    holder->transform().SetPosition({10, 0, 0});
    holder->transform().SetRotation(Quat::Euler(0, 90, 0));
    // Turns a in the world while its local rotation stays as it was, so mixing up the two would
    // show in the angle checks.
    root->transform().SetRotation(Quat::Euler(0, 30, 0));
    GameObject& original = a->gameObject();  // a child: its local and world placement differ
    Vec3 localPos = original.transform().localPosition();
    // The root is at (1, 2, 3) and a sits 1 above it. A turn about the vertical axis does not move
    // that offset, so the world position is (1, 3, 3) while the local one is (0, 1, 0).
    Vec3 worldPos = original.transform().position();
    Vec3 target{4, 5, 6};
    Quat targetRot = Quat::Euler(0, 45, 0);
    engine::Engine& e = engine::Engine::Get();

    GameObject* copy = nullptr;
    switch (GetParam().form) {
        // The local position (0, 1, 0) is kept, which puts the copy at (10, 1, 0) in the world.
        case PlacementCase::ParentKeepLocal:
            copy = e.Instantiate(original, &holder->transform(), false);
            EXPECT_EQ(copy->transform().parent(), &holder->transform());
            EXPECT_VEC_NEAR(copy->transform().localPosition(), localPos);
            break;
        // The world position (1, 3, 3) is kept, so the local one must be worked out against the
        // moved and turned holder.
        case PlacementCase::ParentKeepWorld:
            copy = e.Instantiate(original, &holder->transform(), true);
            EXPECT_EQ(copy->transform().parent(), &holder->transform());
            EXPECT_VEC_NEAR(copy->transform().position(), worldPos);
            EXPECT_LT(engine::Angle(copy->transform().rotation(), original.transform().rotation()), 0.01f);
            break;
        case PlacementCase::PositionRotation:
            copy = e.Instantiate(original, target, targetRot);
            EXPECT_EQ(copy->transform().parent(), nullptr);
            EXPECT_VEC_NEAR(copy->transform().position(), target);
            EXPECT_LT(engine::Angle(copy->transform().rotation(), targetRot), 0.01f);
            break;
        // The given position and rotation are in world space even though a parent is passed; they
        // are not offsets from it.
        case PlacementCase::PositionRotationParent:
            copy = e.Instantiate(original, target, targetRot, &holder->transform());
            EXPECT_EQ(copy->transform().parent(), &holder->transform());
            EXPECT_VEC_NEAR(copy->transform().position(), target);
            EXPECT_LT(engine::Angle(copy->transform().rotation(), targetRot), 0.01f);
            break;
        // The original is a child but the copy has no parent, so it has to take over the world
        // placement to appear in the same spot.
        case PlacementCase::NoParent:
            copy = e.Instantiate(original);
            EXPECT_EQ(copy->transform().parent(), nullptr);
            EXPECT_VEC_NEAR(copy->transform().position(), worldPos);
            EXPECT_LT(engine::Angle(copy->transform().rotation(), original.transform().rotation()), 0.01f);
            break;
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->scene(), engine::SceneSlot::Active);
    EXPECT_VEC_NEAR(original.transform().position(), worldPos);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, Placement,
    ::testing::Values(PlacementCase{"UnderParentKeepingLocal", PlacementCase::ParentKeepLocal},
                      PlacementCase{"UnderParentKeepingWorld", PlacementCase::ParentKeepWorld},
                      PlacementCase{"AtPositionAndRotation", PlacementCase::PositionRotation},
                      PlacementCase{"AtPositionAndRotationUnderParent",
                                    PlacementCase::PositionRotationParent},
                      PlacementCase{"WithoutParentAtTheOriginalsWorldPlacement", PlacementCase::NoParent}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Mood { Calm, Busy };
// The pointer only selects the overload for Mood and is not read. The names are in the order of
// the enumerators, Calm at 0 and Busy at 1, and must stay so when one is added.
inline std::span<const char* const> EnumNames(Mood*) {
    // Static because the returned span only points at the array, which must outlive the call.
    static constexpr const char* kNames[] = {"Calm", "Busy"};
    return kNames;
}

// Every kind of field a description can hold, to see that a copy holds what the original held.
class Gauge : public engine::Component {
    MANSION_COMPONENT(Gauge, engine::Component)

public:
    void Fields(engine::FieldVisitor& v) override {
        Base::Fields(v);
        engine::Field(v, "level", level);
        engine::Field(v, "total", total);
        engine::Field(v, "big", big);
        engine::Field(v, "tint", tint);
        engine::Field(v, "mood", mood);
        engine::Field(v, "flags", flags);
        engine::Field(v, "aim", aim);
    }
    float level = 0;
    double total = 0;
    std::int64_t big = 0;
    engine::Color tint;
    Mood mood = Mood::Calm;
    // std::vector<bool> packs its elements, so they cannot be handed out as bool& like those of
    // other vectors.
    std::vector<bool> flags;
    engine::Vec2 aim;
};

struct FloatCase {
    const char* name;
    float value;
};

class CopiedFloat : public CloneTest, public ::testing::WithParamInterface<FloatCase> {};

TEST_P(CopiedFloat, CopyHoldsTheSameBits) {
    auto* g = root->gameObject().AddComponent<Gauge>();
    g->level = GetParam().value;
    GameObject* copy = engine::Instantiate(root->gameObject());
    const float got = copy->GetComponent<Gauge>()->level;
    // Compares bytes because == would not do: NaN is unequal to itself, and -0.0 equals 0.0
    // although the sign bit differs.
    EXPECT_EQ(std::memcmp(&got, &g->level, sizeof got), 0) << got;
}

// Values that a detour through text tends to lose: JSON has no number for infinity or NaN, and the
// subnormal and 0.1 need enough digits to come back unchanged.
INSTANTIATE_TEST_SUITE_P(Values, CopiedFloat,
                         ::testing::Values(FloatCase{"Infinity", std::numeric_limits<float>::infinity()},
                                           FloatCase{"MinusInfinity",
                                                     -std::numeric_limits<float>::infinity()},
                                           FloatCase{"LargestFinite", std::numeric_limits<float>::max()},
                                           FloatCase{"Subnormal", std::numeric_limits<float>::denorm_min()},
                                           FloatCase{"NotANumber", std::numeric_limits<float>::quiet_NaN()},
                                           FloatCase{"NegativeZero", -0.0f}, FloatCase{"Tenth", 0.1f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloneTest, CopyHoldsEveryKindOfFieldExactly) {
    auto* g = root->gameObject().AddComponent<Gauge>();
    // One third has no exact binary or short decimal form, so a pass through float or rounded text
    // would change it.
    g->total = 1.0 / 3.0;
    // 2^53 + 1 is the first whole number a double cannot hold; going through one would give 2^53.
    g->big = (std::int64_t{1} << 53) + 1;
    g->tint = {0.3f, 0.615f, 0.07f, 0.5f};  // no channel is a whole number of 255ths
    g->mood = Mood::Busy;
    g->flags = {true, false, true};
    g->aim = {-2.5f, 1e-7f};
    LogCapture errors;
    GameObject* copy = engine::Instantiate(root->gameObject());
    const Gauge* c = copy->GetComponent<Gauge>();
    EXPECT_EQ(c->total, g->total);
    EXPECT_EQ(c->big, g->big);
    EXPECT_EQ(c->tint, g->tint);
    EXPECT_EQ(c->mood, Mood::Busy);
    EXPECT_EQ(c->flags, g->flags);
    EXPECT_EQ(c->aim.x, g->aim.x);
    EXPECT_EQ(c->aim.y, g->aim.y);
    EXPECT_THAT(errors.lines, ::testing::IsEmpty());
}

// A description that visits a field only while some run-time state says so describes the
// original and the copy differently.
class Moody : public engine::Component {
    MANSION_COMPONENT(Moody, engine::Component)

public:
    void Fields(engine::FieldVisitor& v) override {
        Base::Fields(v);
        // As State, awake is not copied and is false in the copy, which is half of what makes the
        // two descriptions differ.
        engine::State(v, "awake", awake);
        engine::Field(v, "slots", slots);
    }
    struct Slot {
        // Points at the owner's awake flag. It is not among the described fields, so a slot made
        // for the copy has null here and does not visit extra.
        bool* awake = nullptr;
        int first = 0;
        int extra = 0;
        void Fields(engine::FieldVisitor& v) {
            engine::Field(v, "first", first);
            if (awake != nullptr && *awake) engine::Field(v, "extra", extra);
        }
    };
    bool awake = false;
    std::vector<Slot> slots;
};

TEST_F(CloneTest, DescriptionsThatDifferAreReportedWithThePathOfTheField) {
    auto* m = a->gameObject().AddComponent<Moody>();
    m->awake = true;
    // Both of the original's slots describe first and extra, while the slots of the copy describe
    // first alone.
    m->slots = {{&m->awake, 1, 2}, {&m->awake, 3, 4}};
    LogCapture errors;
    GameObject* copy = engine::Instantiate(root->gameObject());
    // The mismatch is reported in the log, and Instantiate still returns a copy.
    ASSERT_NE(copy, nullptr);
    // The message names the component type, then the object's path in the hierarchy, then the
    // field's path, here the first slot.
    EXPECT_TRUE(errors.Contains("Copying Moody failed: root/a: /slots/0: "))
        << ::testing::PrintToString(errors.lines);
}

TEST_F(CloneTest, CopyUnderAPersistentParentBelongsToThePersistentScene) {
    GameObject* keeper = GameObject::Create("keeper");
    engine::Engine::Get().DontDestroyOnLoad(keeper);
    // The original is not under keeper, so the persistent scene can only come from the parent
    // given here.
    GameObject* copy = engine::Instantiate(root->gameObject(), &keeper->transform());
    EXPECT_EQ(copy->scene(), engine::SceneSlot::Persistent);
}

}  // namespace
}  // namespace coretest
