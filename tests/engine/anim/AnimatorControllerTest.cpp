/*
 * Checks animator controllers as data: that two of them load from content, that a state
 * behaviour's own fields are read from JSON, and that Validate reports a range of broken
 * references and values. State behaviours are created from a type name through
 * StateBehaviourRegistry, so a test registers the name before it loads or parses anything that
 * uses it. The last test gives a controller that fails validation to a live Animator, and it is
 * the one that steps the engine, resetting it before and after.
 */
#include <gtest/gtest.h>

#include "AnimTestSupport.h"

namespace engine::test {
namespace {

using M = AnimatorConditionMode;
using P = AnimatorParameterType;

// Its two field names match the keys in the JSON of the test that registers it, which then
// compares the members with the JSON values.
class RandomVariant final : public StateBehaviour {
public:
    int count = 0;
    std::string parameter;
    void Fields(FieldVisitor& v) override {
        Field(v, "AnimationCount", count);
        Field(v, "RandomParameter", parameter);
    }
};

TEST(AnimatorControllerTest, ContentControllersLoadWithTheirClipsStatesAndBehaviours) {
    // Has to come before the load: it ties the type name used in the content to DeactivateOnExit,
    // which the cast on Closing's behaviour then recognises.
    StateBehaviourRegistry::Register<DeactivateOnExit>("DisableOnStateExitBehaviour");
    std::string error;
    auto popup = LoadController("animators/Popup", error);
    ASSERT_TRUE(popup) << error;
    ASSERT_EQ(popup->layers.size(), 1u);
    const AnimatorLayer& base = popup->layers[0];
    // Goes from the index to the state's name, so the check does not depend on the order of the
    // states in the content.
    EXPECT_EQ(base.states[static_cast<std::size_t>(base.defaultIndex)].name, "Open");
    const AnimatorState& closing = base.states[static_cast<std::size_t>(popup->FindState(0, "Closing"))];
    EXPECT_FLOAT_EQ(closing.length, 0.3f);
    ASSERT_EQ(closing.behaviours.size(), 1u);
    EXPECT_NE(dynamic_cast<DeactivateOnExit*>(closing.behaviours[0].behaviour.get()), nullptr);
    ASSERT_NE(popup->FindClip("PopupIdle"), nullptr);
    EXPECT_TRUE(popup->FindClip("PopupIdle")->loop);

    auto character = LoadController("animators/Character", error);
    ASSERT_TRUE(character) << error;
    EXPECT_EQ(character->parameters[static_cast<std::size_t>(character->FindParameter("Interact"))].type,
              P::Bool);
}

TEST(AnimatorControllerTest, BehaviourFieldsAreReadAfterItsTypeName) {
    StateBehaviourRegistry::Register<RandomVariant>("RandomStartBehaviour");
    // nlohmann::json keeps object keys sorted, so after parsing, AnimationCount and
    // RandomParameter come before type. The behaviour can only be created once its type is known,
    // so reading must not rely on the order of the keys.
    auto doc = nlohmann::json::parse(R"({
        "parameters": [{"name": "Variant", "type": "Int"}],
        "layers": [{"states": [{"name": "Idle", "behaviours": [
            {"type": "RandomStartBehaviour", "AnimationCount": 3, "RandomParameter": "Variant"}]}]}]})");
    AnimatorController c;
    NoCodec codec;
    std::string error;
    ASSERT_TRUE(JsonFieldReader::Read(
        doc, codec, "test", [&c](FieldVisitor& v) { c.Fields(v); }, error))
        << error;
    // The state names no clip and the controller must still validate.
    ASSERT_TRUE(c.Validate(error)) << error;
    auto* b = dynamic_cast<RandomVariant*>(c.layers[0].states[0].behaviours[0].behaviour.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->count, 3);
    EXPECT_EQ(b->parameter, "Variant");
}

TEST(AnimatorControllerTest, ValidateNamesTheFaultyPart) {
    // Builds a new valid controller on each call, so a fault put in by one case cannot leak into
    // the next. Go is declared but unused until a case needs a trigger.
    auto base = [] {
        return Controller({{"Speed", P::Float}, {"Go", P::Trigger}}, {{"Idle", 1, true}, {"Walk", 1, true}},
                          {MakeState("Idle", "Idle", {To("Walk", {When("Speed", M::Greater, 0.1f)})}),
                           MakeState("Walk", "Walk")});
    };
    struct Case {
        const char* what;
        void (*breakIt)(AnimatorController&);
        const char* message;
    };
    const Case cases[] = {
        {"unknown destination",
         [](AnimatorController& c) { c.layers[0].states[0].transitions[0].destination = "Run"; },
         "transition from 'Idle': no state 'Run'"},
        {"unknown parameter",
         [](AnimatorController& c) { c.layers[0].states[0].transitions[0].conditions[0].parameter = "Sped"; },
         "no parameter 'Sped'"},
        {"mode for another type",
         [](AnimatorController& c) {
             c.layers[0].states[0].transitions[0].conditions[0].mode = AnimatorConditionMode::If;
         },
         "condition mode If does not apply to the Float parameter 'Speed'"},
        {"trigger compared",
         [](AnimatorController& c) {
             c.layers[0].states[0].transitions[0].conditions[0] = When("Go", M::Greater);
         },
         "does not apply to the Trigger parameter 'Go'"},
        {"unknown clip", [](AnimatorController& c) { c.layers[0].states[1].clip = "Run"; },
         "state 'Walk': no clip 'Run'"},
        {"transition that always fires",
         [](AnimatorController& c) { c.layers[0].states[1].transitions.push_back(To("Idle")); },
         "to 'Idle' needs a condition or an exit time"},
        {"unknown behaviour",
         [](AnimatorController& c) {
             // The entry has a type name but a null behaviour, and Validate must report it by that
             // name.
             c.layers[0].states[1].behaviours.push_back({"Wobble", nullptr});
         },
         "unknown state behaviour 'Wobble'"},
        {"missing default", [](AnimatorController& c) { c.layers[0].defaultState = "Run"; },
         "the default state 'Run' does not exist"},
        {"duplicate state", [](AnimatorController& c) { c.layers[0].states[1].name = "Idle"; },
         "state 'Idle' is declared twice"},
        {"negative clip", [](AnimatorController& c) { c.clips[0].length = -1; }, "clip 'Idle' has length"},
        {"any state to exit",
         [](AnimatorController& c) {
             // The empty destination goes with toExit. The Go condition keeps the error about a
             // missing condition or exit time from being the one reported.
             AnimatorTransition t = To("", {When("Go")});
             t.toExit = true;
             c.layers[0].anyStateTransitions.push_back(t);
         },
         "any-state transitions cannot lead to the exit"},
    };
    std::string error;
    // The unbroken controller must pass first, or the cases below would prove nothing about their
    // own fault.
    ASSERT_TRUE(base()->Validate(error)) << error;
    for (const Case& k : cases) {
        auto c = base();
        k.breakIt(*c);
        EXPECT_FALSE(c->Validate(error)) << k.what;
        EXPECT_NE(error.find(k.message), std::string::npos) << k.what << ": " << error;
        // With a start position of 0, rfind can match only at the very beginning, so this tests
        // the prefix of the message.
        EXPECT_EQ(error.rfind("AnimatorController 'test'", 0), 0u) << error;
    }
}

TEST(AnimatorControllerTest, AnAnimatorWithAnInvalidControllerReportsItAndStaysIdle) {
    Engine::Get().Reset();
    // The state refers to a clip while the clip list is empty, which makes the controller invalid.
    auto c = Controller({}, {}, {MakeState("Idle", "Missing")});
    LogCapture log;
    auto* a = GameObject::Create("Broken")->AddComponent<Animator>();
    a->SetController(c);
    Frames(2);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines[0].find("Animator on 'Broken': cannot run its controller"), std::string::npos)
        << log.lines[0];
    // An empty name after two frames shows that no state was entered.
    EXPECT_EQ(a->GetCurrentStateInfo().name, "");
    Engine::Get().Reset();
}

}  // namespace
}  // namespace engine::test
