/*
 * Checks how a button turns a click into calls on other components. The fixture builds a manager
 * object carrying two components, and a button whose onClick list names operations by text. Click
 * looks each one up on its target and runs it, then raises the clicked event. The recording
 * component keeps the calls as strings, so both order and arguments can be compared, while faulty
 * bindings show up in the fixture's errors list. The last test loads the same bindings from JSON
 * and writes them back.
 */
#include "engine/ui/Button.h"

#include <nlohmann/json.hpp>

#include "UiTestSupport.h"
#include "engine/core/FieldJson.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiTypes.h"

namespace engine::testing {
namespace {

// Records the operations a button reaches, in order.
class Switchboard : public Component {
    MANSION_COMPONENT(Switchboard, Component)

public:
    // Makes the operations reachable by the text names used in a ButtonCall. The parameter list
    // counts as well: SoundButton takes a bool and the other two take nothing.
    static void Describe(ComponentType& t) {
        t.Method("SettingsButton", &Switchboard::SettingsButton);
        t.Method("SoundButton", &Switchboard::SoundButton);
        t.Method("HideSelf", &Switchboard::HideSelf);
    }
    void SettingsButton() { calls.push_back("SettingsButton()"); }
    void SoundButton(bool state) { calls.push_back(std::string("SoundButton(") + (state ? "true" : "false") + ")"); }
    void HideSelf() {
        calls.push_back("HideSelf()");
        // Hides the button from inside its own click, while the onClick list is still being run.
        if (button) button->gameObject().SetActive(false);
    }
    std::vector<std::string> calls;
    Ref<Button> button;
};

class Bystander : public Component {
    MANSION_COMPONENT(Bystander, Component)
};

class ButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The types are registered before the fixture adds its components and before a test names
        // one in a binding.
        RegisterUiTypes();
        TypeRegistry::RegisterAll<Switchboard, Bystander>();
        manager = GameObject::Create("Managers");
        manager->AddComponent<Bystander>();  // first in line, without the operations
        board = manager->AddComponent<Switchboard>();
        button = GameObject::Create("Settings")->AddComponent<Button>();
        board->button = button;
    }
    // Leaves the component name unset, so the operation is looked for among the target's
    // components and has to be found past the Bystander.
    ButtonCall Call(std::string method, ButtonArgument arg = ButtonArgument::None, bool value = false) {
        ButtonCall c;
        c.target = manager;
        c.method = std::move(method);
        c.argument = arg;
        c.boolValue = value;
        return c;
    }

    GameObject* manager = nullptr;
    Switchboard* board = nullptr;
    Button* button = nullptr;
};

TEST_F(ButtonTest, ClickRunsTheBoundOperationsInOrderWithTheirFixedArguments) {
    button->onClick = {Call("SoundButton", ButtonArgument::Bool, true), Call("SettingsButton"),
                       Call("SoundButton", ButtonArgument::Bool, false)};
    int raised = 0;
    // The check sits inside the listener because only there can the order be seen: the three bound
    // calls must already be recorded when the event is raised.
    button->clicked.Subscribe([&] {
        ++raised;
        EXPECT_EQ(board->calls.size(), 3u) << "code listeners hear of the click after the bound calls";
    });
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(board->calls, (std::vector<std::string>{"SoundButton(true)", "SettingsButton()", "SoundButton(false)"}));
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ButtonTest, ANamedComponentIsTheOneCalled) {
    ButtonCall c = Call("SettingsButton");
    c.component = "Switchboard";
    button->onClick = {c};
    button->Click();
    EXPECT_EQ(board->calls, std::vector<std::string>{"SettingsButton()"});
}

// One faulty binding, with a piece of text that its error message must contain.
struct BadCall {
    const char* name;
    const char* component;
    const char* method;
    ButtonArgument argument;
    const char* expectedInError;
};

class ButtonBadCall : public ButtonTest, public ::testing::WithParamInterface<BadCall> {};

TEST_P(ButtonBadCall, IsLoggedAndSkippedWhileTheOthersRun) {
    const BadCall& b = GetParam();
    ButtonCall bad = Call(b.method, b.argument, true);
    bad.component = b.component;
    // The faulty call comes first, so the recorded SettingsButton proves that the list went on
    // after the failure. Click still returns true.
    button->onClick = {bad, Call("SettingsButton")};
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(board->calls, std::vector<std::string>{"SettingsButton()"});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(b.expectedInError), std::string::npos) << errors[0];
}

// The rows fail at different points: no such method, a method that exists only without an
// argument, a named component lacking the method, an unknown class, and a class that the target
// does not carry. The name also becomes part of the test's name, so it must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Calls, ButtonBadCall,
    ::testing::Values(BadCall{"missingMethod", "", "OpenShop", ButtonArgument::None, "OpenShop()"},
                      BadCall{"wrongArgumentForm", "", "SettingsButton", ButtonArgument::Bool, "SettingsButton(bool)"},
                      BadCall{"missingOnTheNamedComponent", "Bystander", "SettingsButton", ButtonArgument::None,
                              "Bystander on 'Managers' has no operation SettingsButton()"},
                      BadCall{"unknownClass", "Jukebox", "SettingsButton", ButtonArgument::None, "'Jukebox'"},
                      BadCall{"classNotOnTheTarget", "Button", "Click", ButtonArgument::None, "has no Button"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, ErrorsNameTheButtonAndTheCall) {
    button->onClick = {Call("SettingsButton"), Call("OpenShop")};
    button->Click();
    ASSERT_EQ(errors.size(), 1u);
    // The index counts from zero, so the second entry is reported as onClick[1].
    EXPECT_NE(errors[0].find("Button 'Settings', onClick[1]"), std::string::npos) << errors[0];
}

TEST_F(ButtonTest, DestroyedTargetIsLoggedNotCalled) {
    button->onClick = {Call("SettingsButton")};
    Destroy(manager);
    // The destroy takes effect during this tick. From then on board points to a destroyed
    // component, which is why the test looks only at the errors.
    Engine::Get().Tick(1.0 / 60);
    EXPECT_TRUE(button->Click());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("destroyed"), std::string::npos);
}

TEST_F(ButtonTest, NothingRunsWhenNotInteractableOrNotActive) {
    button->onClick = {Call("SettingsButton")};
    int raised = 0;
    button->clicked.Subscribe([&] { ++raised; });
    // Each condition is put back before the next is tried, so each refusal has a single cause.
    button->interactable = false;
    EXPECT_FALSE(button->Click());
    button->interactable = true;
    button->gameObject().SetActive(false);
    EXPECT_FALSE(button->Click());
    button->gameObject().SetActive(true);
    button->SetEnabled(false);
    EXPECT_FALSE(button->Click());
    EXPECT_TRUE(board->calls.empty());
    EXPECT_EQ(raised, 0);
}

TEST_F(ButtonTest, AnOperationThatHidesTheButtonDoesNotCutTheListShort) {
    button->onClick = {Call("HideSelf"), Call("SettingsButton")};
    button->Click();
    EXPECT_EQ(board->calls, (std::vector<std::string>{"HideSelf()", "SettingsButton()"}));
    EXPECT_FALSE(button->Click()) << "hidden now";
}

// Resolves references by object name, as a scene file's paths would.
class NameCodec : public RefCodec {
public:
    nlohmann::json EncodeRef(const Object* target) override {
        auto* o = dynamic_cast<const GameObject*>(target);
        return o != nullptr ? nlohmann::json(o->name()) : nlohmann::json(nullptr);
    }
    // A JSON null is a valid empty reference. A name that finds no object, or a value that is not
    // a string, fails with an error.
    bool DecodeRef(const JsonValue& value, const ComponentType*, Object*& out, std::string& error) override {
        out = value.IsString() ? Engine::Get().Find(value.AsString()) : nullptr;
        if (out == nullptr && !value.IsNull()) error = "an object name";
        return out != nullptr || value.IsNull();
    }
};

TEST_F(ButtonTest, BindingsLoadFromSceneFieldsAndWriteBackTheSame) {
    nlohmann::json fields = {
        {"interactable", true},
        {"onClick",
         {{{"target", "Managers"}, {"component", ""}, {"method", "SoundButton"}, {"argument", "Bool"}, {"boolValue", true}},
          {{"target", "Managers"}, {"component", "Switchboard"}, {"method", "SettingsButton"}, {"argument", "None"},
           {"boolValue", false}}}}};
    NameCodec codec;
    std::string error;
    ASSERT_TRUE(JsonFieldReader::Read(fields, codec, "test", [&](FieldVisitor& v) { button->Fields(v); }, error))
        << error;
    // Clicking after the load shows that the target name was resolved to the live object made in
    // SetUp.
    button->Click();
    EXPECT_EQ(board->calls, (std::vector<std::string>{"SoundButton(true)", "SettingsButton()"}));

    nlohmann::json written;
    JsonFieldWriter writer(written, codec, false);
    button->Fields(writer);
    // The empty component name and the unused boolValue must survive the round trip too.
    EXPECT_EQ(written["onClick"], fields["onClick"]);
}

}  // namespace
}  // namespace engine::testing
