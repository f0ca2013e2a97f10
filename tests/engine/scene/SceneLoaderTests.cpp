/*
 * Writes small JSON scenes, templates and assets into a temporary content folder, loads them
 * through the engine, and checks the resulting objects, references and error texts. One component
 * with many kinds of field serves nearly all the scenes, and parameterised tables pair broken
 * input with text its error must contain. Further tests cover inactive template instances, which
 * stay empty until first shown, and content names or links that lead outside the root folder. The
 * engine, templates and asset cache are shared by the whole process, so the main fixture clears
 * them before and after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <unistd.h>

#include "FrameStepping.h"
#include "TempFolder.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldJson.h"
#include "engine/core/Log.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Content.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Templates.h"

namespace {

using namespace engine;
using nlohmann::json;
namespace fs = std::filesystem;

enum class Mood { Calm, Happy, Angry };
constexpr const char* kMoodNames[] = {"Calm", "Happy", "Angry"};
// The pointer is never read: its type alone selects this overload for Mood. Keep the names in the
// order of the enumerators, so that entry 2 is "Angry" just as Mood::Angry is 2.
std::span<const char* const> EnumNames(Mood*) { return kMoodNames; }

// An asset with a rule of its own, so that tests can tell a file that is well formed but invalid
// from one that loads.
class LevelData final : public Asset {
    MANSION_ASSET(LevelData)
public:
    void Fields(FieldVisitor& v) override {
        Field(v, "title", title);
        Field(v, "prices", prices);
    }
    // The error starts with the JSON path of the bad key and leaves out the file. The loader puts
    // the file name in front, giving "assets/empty.json: /fields/prices" in the test of invalid
    // assets.
    bool Validate(std::string& error) override {
        if (prices.empty()) error = "/fields/prices: expected at least one price";
        return !prices.empty();
    }
    std::string title;
    std::vector<int> prices;
};

// A plain record nested in a component's list. It needs only a Fields method, not a base class,
// and either key may be left out of the file, as the first loading test does.
struct Spot {
    Vec3 offset;
    bool taken = false;
    void Fields(FieldVisitor& v) {
        Field(v, "offset", offset);
        Field(v, "taken", taken);
    }
};

// Records what the loader and the engine do to it. The visited fields hold what a file gave, ticks
// counts updates, and the two flags show the order of waking and starting. The flags are not
// passed to the visitor, so no file can set them.
class Probe final : public Component {
    MANSION_COMPONENT(Probe, Component)
public:
    void Fields(FieldVisitor& v) override {
        Base::Fields(v);
        Field(v, "count", count);
        Field(v, "speed", speed);
        Field(v, "label", label);
        Field(v, "mood", mood);
        Field(v, "tint", tint);
        Field(v, "target", target);
        Field(v, "peer", peer);
        Field(v, "items", items);
        Field(v, "spots", spots);
        Field(v, "prefab", prefab);
        Field(v, "data", data);
        // State marks a value that exists only at run time: the dump lists it, but a scene file
        // that gives it is refused, as the StateField case checks.
        State(v, "ticks", ticks);
    }
    // The peer may be unset, hence the test before reading it. The answer is stored here because
    // it cannot be found out later: once Start has run everywhere, each peer looks started.
    void Awake() override { awakeSawPeerStarted = peer && peer->started; }
    void Start() override { started = true; }
    void Update() override { ++ticks; }

    int count = 0;
    float speed = 1;
    std::string label;
    Mood mood = Mood::Calm;
    Color tint;
    Ref<GameObject> target;
    // A file writes this as the path of an object too. The loader then takes the Probe on that
    // object, and refuses the path if it has none.
    Ref<Probe> peer;
    std::vector<Ref<GameObject>> items;
    std::vector<Spot> spots;
    Ref<GameObject> prefab;
    AssetRef<LevelData> data;
    int ticks = 0;
    bool started = false;
    bool awakeSawPeerStarted = false;
};

// Gives each test its own content folder, holding one template (coin) and one valid asset
// (level_one). Tests add further files with Write and load scenes with Load.
class SceneFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        Templates::Clear();
        AssetDatabase::Clear();
        // Files name components by type, and an unknown type is an error, so Probe has to be
        // registered before any scene or template that uses it is loaded.
        TypeRegistry::RegisterAll<Transform, Probe>();
        root_ = folder_.path();
        fs::create_directories(root_ / "templates");
        fs::create_directories(root_ / "assets");
        fs::create_directories(root_ / "scenes");
        // Scene, template and asset names are resolved below this root, so it has to be set before
        // the first load.
        Content::SetRoot(root_);
        SceneLoader::Install();
        // Inside a template the empty path means the template's root. Coin's Probe therefore
        // targets Coin itself, while Shine's target and peer lead up to Coin and to Coin's Probe.
        // Later tests check that each copy gets these references pointing into itself.
        Write("templates/coin.json", R"({"root": {"name": "Coin", "tag": "Collectable",
            "components": [{"type": "Probe", "count": 5, "target": ""}],
            "children": [{"name": "Shine", "components": [{"type": "Probe", "target": "", "peer": ""}]}]}})");
        Write("assets/level_one.json", R"({"type": "LevelData", "fields": {"title": "Parlour", "prices": [60, 68]}})");
    }
    void TearDown() override {
        Engine::Get().Reset();
        Templates::Clear();
        AssetDatabase::Clear();
    }
    // Creates missing folders, so a test can write to a subfolder such as templates/fx. The stream
    // is a temporary that closes at the end of its statement, so the text has been handed to the
    // file before a load reads it. An existing file is replaced.
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel) << text;
    }
    // Uses the same scenes/test.json each time, which is why the expected errors name test.json. A
    // failed load returns false and leaves the reason in error.
    bool Load(const std::string& text, std::string& error) {
        Write("scenes/test.json", text);
        return Engine::Get().LoadSceneNow("test", error);
    }

    // A parameterised case's name holds "/": a folder named after it by hand left its parent.
    test_support::TempFolder folder_;
    fs::path root_;
};

TEST_F(SceneFiles, LoadsObjectsFieldsReferencesTemplatesAndAssets) {
    std::string error;
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "A", "tag": "Upgradable", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0],
         "components": [{"type": "Probe", "count": 7, "speed": 2.5, "label": "hi", "mood": "Angry",
                         "tint": "#FF000080", "target": "B/C", "peer": "B", "items": ["B", "B/C", null],
                         "spots": [{"offset": [1, 0, 0]}, {"taken": true}],
                         "prefab": "template:coin", "data": "level_one"}]},
        {"name": "B", "active": false, "components": [{"type": "Probe"}],
         "children": [{"name": "C"}]}
    ]})", error)) << error;

    GameObject* a = Engine::Get().Find("A");
    ASSERT_NE(a, nullptr);
    auto* p = a->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(a->tag(), "Upgradable");
    EXPECT_EQ(a->layer(), 3);
    EXPECT_EQ(a->transform().position(), Vec3(1, 2, 3));
    // A quarter turn about y swings forward from +z to +x.
    EXPECT_NEAR(a->transform().forward().x, 1.0f, 1e-5f);
    EXPECT_EQ(p->count, 7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->mood, Mood::Angry);
    // The last two digits of #FF000080 are the alpha: hex 80 is 128, so about 0.502 of the full
    // 255.
    EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6f);
    ASSERT_TRUE(p->target);
    // B is inactive, yet paths in a file still reach it and its child. Only Find passes over
    // inactive objects, as the last check shows.
    EXPECT_EQ(p->target->Path(), "B/C");
    ASSERT_TRUE(p->peer);
    EXPECT_EQ(p->peer->gameObject().name(), "B");
    // The null entry keeps its place as an empty reference instead of being dropped, so positions
    // in the list match the file.
    ASSERT_EQ(p->items.size(), 3u);
    EXPECT_FALSE(p->items[2]);
    ASSERT_EQ(p->spots.size(), 2u);
    EXPECT_EQ(p->spots[0].offset, Vec3(1, 0, 0));
    EXPECT_TRUE(p->spots[1].taken);
    ASSERT_TRUE(p->prefab);
    // The reference leads to the template object itself, which is kept in its own slot, and not to
    // a copy placed in the scene.
    EXPECT_EQ(p->prefab->scene(), SceneSlot::Template);
    ASSERT_TRUE(p->data);
    EXPECT_EQ(p->data->title, "Parlour");
    EXPECT_FALSE(Engine::Get().Find("B")) << "inactive objects are not found";
}

TEST_F(SceneFiles, TemplateCopiesKeepTheirInnerReferencesAndTakeOverrides) {
    std::string error;
    ASSERT_TRUE(Load(R"({"objects": [
        {"template": "coin", "name": "Coin1", "position": [5, 0, 0], "components": [{"type": "Probe", "count": 9}]},
        {"template": "coin", "name": "Coin2"}
    ]})", error)) << error;
    GameObject* c1 = Engine::Get().Find("Coin1");
    GameObject* c2 = Engine::Get().Find("Coin2");
    ASSERT_TRUE(c1 && c2);
    EXPECT_EQ(c1->tag(), "Collectable");
    // Coin1 overrides the template's count of 5 with 9. Coin2 gives no count and still gets 5, so
    // the override changed one copy and not the template.
    EXPECT_EQ(c1->GetComponent<Probe>()->count, 9);
    EXPECT_EQ(c2->GetComponent<Probe>()->count, 5);
    EXPECT_EQ(c1->GetComponents<Probe>().size(), 1u) << "an override patches, it does not add";
    EXPECT_EQ(c1->GetComponent<Probe>()->target.get(), c1) << "\"\" is the template's root";
    auto* shine = c2->transform().Find("Shine")->gameObject().GetComponent<Probe>();
    EXPECT_EQ(shine->target.get(), c2) << "a copy's inner references point into the copy";
    // The empty path names the root object, and the reference takes the Probe found there: the one
    // in this copy, not the template's or Coin1's.
    EXPECT_EQ(shine->peer.get(), c2->GetComponent<Probe>());
}

TEST_F(SceneFiles, TemplateReferencesReachIntoTemplatesInFolders) {
    Write("templates/fx/spark.json", R"({"root": {"name": "Spark", "children": [{"name": "Glow"}]}})");
    std::string error;
    // The text after "template:" holds a file path and then, if needed, an object path. Here
    // fx/spark is the file below templates, and Glow is looked up inside it.
    ASSERT_TRUE(Load(R"({"objects": [{"name": "A", "components": [{"type": "Probe", "prefab": "template:fx/spark",
                                       "target": "template:fx/spark/Glow"}]}]})", error)) << error;
    auto* p = Engine::Get().Find("A")->GetComponent<Probe>();
    ASSERT_TRUE(p->prefab && p->target);
    EXPECT_EQ(p->prefab->name(), "Spark");
    EXPECT_EQ(p->target->name(), "Glow");
}

TEST_F(SceneFiles, EveryObjectWakesBeforeAnyStarts) {
    std::string error;
    // The two objects point at each other. If one were woken and started before the other was
    // woken, the second would see a started peer in its Awake, whichever of them came first.
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "First", "components": [{"type": "Probe", "peer": "Second"}]},
        {"name": "Second", "components": [{"type": "Probe", "peer": "First"}]}
    ]})", error)) << error;
    Engine::Get().Tick(1.0 / 60);
    for (const char* name : {"First", "Second"}) {
        auto* p = Engine::Get().Find(name)->GetComponent<Probe>();
        EXPECT_FALSE(p->awakeSawPeerStarted) << name;
        EXPECT_TRUE(p->started) << name;
    }
}

// One scene that must be refused. The name becomes part of the test's name, so GoogleTest needs it
// to be unique and made of letters, digits or underscores.
struct BadScene {
    const char* name;
    const char* json;
    const char* expected;  // must appear in the error
};

class BadScenes : public SceneFiles, public ::testing::WithParamInterface<BadScene> {};

TEST_P(BadScenes, AreRejectedWithWhereAndWhatAndLoadNothing) {
    std::string error;
    // A good scene goes in first, so that the check on the object count below has something to
    // find if the failed load left the old scene in place.
    Write("scenes/good.json", R"({"objects": [{"name": "Keep"}]})");
    ASSERT_TRUE(Engine::Get().LoadSceneNow("good", error)) << error;
    EXPECT_FALSE(Load(GetParam().json, error));
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    EXPECT_NE(error.find("test.json"), std::string::npos) << "names the file: " << error;
    // Keep is gone as well: a failed load leaves an empty engine, neither the previous scene nor a
    // part of the new one.
    EXPECT_EQ(Engine::Get().Objects().size(), 0u) << "nothing half-loaded";
}

// Paths in the expected texts count from 0, so /objects/0/components/0/count is the count key of
// the first component of the first object. The test searches for the text anywhere in the error,
// so a case may give only the end of the path. The function after the values names each test after
// its case instead of numbering it.
INSTANTIATE_TEST_SUITE_P(
    Table, BadScenes,
    ::testing::Values(
        BadScene{"Syntax", R"({"objects": [ {"name": "A",, ]})", "not valid JSON"},
        BadScene{"NotAScene", R"([1, 2])", "expected {\"objects\""},
        BadScene{"UnknownComponent", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                 "/objects/0/components/0/type: unknown component type \"Nope\""},
        BadScene{"UnknownField", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "cuont": 1}]}]})",
                 "/objects/0/components/0/cuont: expected a known field"},
        BadScene{"WrongType", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": "7"}]}]})",
                 "/objects/0/components/0/count: expected an integer, got the string \"7\""},
        BadScene{"FractionForInt", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 1.5}]}]})",
                 "count: expected an integer"},
        BadScene{"BadEnum", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "mood": "Sad"}]}]})",
                 "mood: expected one of \"Calm\", \"Happy\", \"Angry\""},
        BadScene{"DanglingRef", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "Ghost"}]}]})",
                 "target: expected a path to an object (nothing is at \"Ghost\")"},
        BadScene{"RefWithoutComponent",
                 R"({"objects": [{"name": "A", "components": [{"type": "Probe", "peer": "B"}]}, {"name": "B"}]})",
                 "peer: expected a path to an object with a Probe (\"B\" has no Probe)"},
        BadScene{"StateField", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "ticks": 3}]}]})",
                 "ticks: expected no value here"},
        BadScene{"NestedRecord",
                 R"({"objects": [{"name": "A", "components": [{"type": "Probe", "spots": [{"offset": [1, 2]}]}]}]})",
                 "/spots/0/offset: expected [x, y, z]"},
        BadScene{"MissingTemplate", R"({"objects": [{"template": "ghost"}]})", "templates/ghost.json: cannot be read"},
        BadScene{"TemplateEscapesContent", R"({"objects": [{"template": "../../etc/passwd"}]})",
                 "leaves the content folder"},
        BadScene{"BadAsset", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "data": "missing"}]}]})",
                 "data: expected the name of a LevelData asset"},
        BadScene{"UnknownObjectKey", R"({"objects": [{"name": "A", "colour": 1}]})", "/objects/0/colour: unknown key"},
        BadScene{"LayerOutOfRange", R"({"objects": [{"name": "A", "layer": 40}]})", "layer: expected a layer"},
        // Beyond a float's range a value would load as infinity.
        BadScene{"FloatBeyondItsRange",
                 R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": 3.4e39}]}]})",
                 "/objects/0/components/0/speed: expected a number within a 32-bit float's range"},
        BadScene{"VectorBeyondFloatRange", R"({"objects": [{"name": "A", "position": [0, -3.5e38, 0]}]})",
                 "position: expected a number within a 32-bit float's range (up to 3.4028235e38 either way), "
                 "not -3.5e+38"},
        // An inactive template instance is built only when first shown: nothing can point
        // below it, or at its components, before then.
        BadScene{"PathIntoAnUnbuiltObject",
                 R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "Later/Shine"}]},
                                 {"name": "Later", "template": "coin", "active": false}]})",
                 "target: expected a path to an object (\"Later\" is built only when it is first active"},
        BadScene{"ComponentOfAnUnbuiltObject",
                 R"({"objects": [{"name": "A", "components": [{"type": "Probe", "peer": "Later"}]},
                                 {"name": "Later", "template": "coin", "active": false}]})",
                 "peer: expected a path to an object with a Probe (\"Later\" is built only when it is first "
                 "active"},
        BadScene{"ColourBeyondFloatRange",
                 R"({"objects": [{"name": "A", "components": [{"type": "Probe", "tint": [1, 1, 1, 1e39]}]}]})",
                 "tint: expected a number within a 32-bit float's range"}),
    [](const auto& info) { return std::string(info.param.name); });

// The idle-timer marker, written as the largest float's shortest decimal text, stays that float.
TEST_F(SceneFiles, TheLargestFloatLoadsAsItselfAtTheEdgeOfTheRange) {
    std::string error;
    // Read as a double, 3.4028235e38 lies slightly above the largest float, which is about
    // 3.40282347e38. A plain comparison with that maximum would refuse it, so the range check has
    // to accept values that round to the largest float, while -3.5e38 in the table above is still
    // refused.
    ASSERT_TRUE(Load(
        R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": -3.4028235e38}]}]})", error))
        << error;
    EXPECT_EQ(Engine::Get().Find("A")->GetComponent<Probe>()->speed, -std::numeric_limits<float>::max());
}

TEST_F(SceneFiles, AFileNestedThousandsOfLevelsDeepIsRefusedNotACrash) {
    // The brackets are balanced, so depth is what has to stop this file. Code that calls itself
    // once for each level could run out of stack at 20000 levels, so the limit must apply before
    // anything descends that far.
    std::string deep = R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": )" +
                       std::string(20000, '[') + std::string(20000, ']') + "}]}]}";
    std::string error;
    EXPECT_FALSE(Load(deep, error));
    EXPECT_NE(error.find("nested deeper than 128 levels"), std::string::npos) << error;
    // Only the outer object counts here, which is one level against a limit of 3. Counting the
    // brackets in the string would exceed it.
    EXPECT_FALSE(JsonNestingExceeds(R"({"text": "[[[[[[[[[[[[[[[["})", 3)) << "brackets inside strings do not count";
}

TEST_F(SceneFiles, InvalidAssetIsReportedWithItsFileAndNotCached) {
    // Leaves prices out. The list stays empty, and Validate turns the asset down.
    Write("assets/empty.json", R"({"type": "LevelData", "fields": {"title": "x"}})");
    std::string error;
    EXPECT_EQ(AssetDatabase::Load("empty", LevelData::StaticAssetType(), error), nullptr);
    EXPECT_NE(error.find("assets/empty.json: /fields/prices"), std::string::npos) << error;
    // The same name is loaded again from a corrected file. Had the failure been remembered, the
    // load below would still give null.
    Write("assets/empty.json", R"({"type": "LevelData", "fields": {"title": "x", "prices": [1]}})");
    EXPECT_NE(AssetDatabase::Load("empty", LevelData::StaticAssetType(), error), nullptr);
}

TEST_F(SceneFiles, DumpListsEveryObjectWithFieldsAndRunTimeState) {
    std::string error;
    ASSERT_TRUE(Load(R"({"objects": [{"name": "A", "components": [{"type": "Probe", "prefab": "template:coin/Shine",
                                       "target": "A"}]}]})", error)) << error;
    test_support::Frames(3);
    json dump = SceneDump::Dump();
    // Only A is listed: the coin template was loaded for the prefab reference, but its objects are
    // not part of the scene.
    ASSERT_EQ(dump.size(), 1u);
    EXPECT_EQ(dump[0]["path"], "A");
    const json& fields = dump[0]["components"][0]["fields"];
    EXPECT_EQ(dump[0]["components"][0]["type"], "Probe");
    // Start and the first Update fall in the same frame, so three frames give three ticks.
    EXPECT_EQ(fields["ticks"], 3);
    // References are written as the paths a scene file would use, so they can be compared with the
    // text that was loaded.
    EXPECT_EQ(fields["prefab"], "template:coin/Shine");
    EXPECT_EQ(fields["target"], "A");
}

// ---- template instances built when first shown ----

// An inactive template instance with overrides and a child of its own, and an object outside
// it that points at it (the object itself, as the game manager's list of layouts does).
constexpr const char* kShownLater = R"({"objects": [
    {"name": "Keeper", "components": [{"type": "Probe", "target": "Later"}]},
    {"name": "Later", "template": "coin", "active": false, "position": [5, 0, 0],
     "components": [{"type": "Probe", "count": 9, "peer": "Keeper"}],
     "children": [{"name": "Extra", "components": [{"type": "Probe", "target": "Later/Shine", "peer": "Later"}]}]}
]})";

// Loads a scene in which Keeper points at Later, an inactive instance of coin, and holds on to
// both for the tests.
class ShownLater : public SceneFiles {
protected:
    void LoadShownLater() {
        std::string error;
        ASSERT_TRUE(Load(kShownLater, error)) << error;
        keeper = Engine::Get().Find("Keeper")->GetComponent<Probe>();
        // Find does not return inactive objects, so Later is reached through Keeper's reference.
        // That reference is already set, since the object exists before it is built.
        later = keeper->target.get();
        ASSERT_NE(later, nullptr);
    }
    // The path is relative to the given root, so the same call works for the original and for a
    // copy. Gives null if no object is at the path.
    static Probe* ProbeAt(GameObject& root, std::string_view path) {
        Transform* t = root.transform().Find(path);
        return t != nullptr ? t->gameObject().GetComponent<Probe>() : nullptr;
    }
    Probe* keeper = nullptr;
    GameObject* later = nullptr;
};

TEST_F(ShownLater, AnInactiveTemplateInstanceIsBuiltWhenFirstShownWithItsOverridesChildrenAndPaths) {
    LoadShownLater();
    EXPECT_FALSE(later->IsBuilt());
    EXPECT_EQ(later->components().size(), 1u) << "only its transform";
    EXPECT_EQ(later->transform().childCount(), 0u);
    EXPECT_EQ(later->transform().position(), Vec3(5, 0, 0)) << "placed as the file says";
    json dump = SceneDump::Dump();
    ASSERT_EQ(dump.size(), 2u) << "the dump lists what exists";
    EXPECT_EQ(dump[1]["path"], "Later");
    // The key appears only on an object still waiting to be built. Keeper's entry does not have
    // it.
    EXPECT_EQ(dump[1]["built"], false);
    EXPECT_FALSE(dump[0].contains("built"));

    // The whole build happens inside this call: the checks that follow run before any frame has
    // passed. References held from outside stay valid because the same object is filled in, not
    // replaced by a new one.
    later->SetActive(true);
    ASSERT_TRUE(later->IsBuilt());
    EXPECT_EQ(keeper->target.get(), later) << "references to the object stay";
    EXPECT_EQ(later->tag(), "Collectable") << "what the file leaves out comes from the template";
    EXPECT_EQ(later->transform().position(), Vec3(5, 0, 0));
    Probe* own = later->GetComponent<Probe>();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(later->GetComponents<Probe>().size(), 1u) << "the override patches the template's Probe";
    EXPECT_EQ(own->count, 9);
    EXPECT_EQ(own->peer.get(), keeper) << "paths start from the file's roots";
    EXPECT_EQ(own->target.get(), later) << "the template's root is the object itself";
    Probe* shine = ProbeAt(*later, "Shine");
    Probe* extra = ProbeAt(*later, "Extra");
    ASSERT_TRUE(shine && extra);
    EXPECT_EQ(shine->target.get(), later);
    EXPECT_EQ(shine->peer.get(), own);
    // Extra comes from the scene file but points at Shine, which comes from the template. Its
    // paths can only be resolved once the template's children are in place.
    EXPECT_EQ(extra->target.get(), &shine->gameObject());
    EXPECT_EQ(extra->peer.get(), own);

    // Objects built by being shown start and get their first update in the next frame, like those
    // built at load.
    test_support::Frames(1);
    for (Probe* p : {own, shine, extra}) {
        EXPECT_TRUE(p->started) << p->gameObject().Path();
        EXPECT_EQ(p->ticks, 1) << p->gameObject().Path();
    }
    // Keeper and Later were there from the start. The build added Shine and Extra.
    EXPECT_EQ(Engine::Get().Objects().size(), 4u);
    EXPECT_EQ(SceneDump::Dump().size(), 4u);
}

TEST_F(ShownLater, ACopyOfAnUnbuiltObjectIsWholeAndTheOriginalStaysHidden) {
    LoadShownLater();
    // A copy needs the original's components and children, so copying an unbuilt object builds it
    // first. That does not show it: its own Probe must not start.
    GameObject* copy = Engine::Get().Instantiate(*later);
    EXPECT_TRUE(later->IsBuilt()) << "built to be copied";
    EXPECT_FALSE(later->activeInHierarchy());
    ASSERT_NE(copy->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Probe>()->count, 9);
    ASSERT_NE(ProbeAt(*copy, "Extra"), nullptr);
    EXPECT_EQ(ProbeAt(*copy, "Extra")->peer.get(), copy->GetComponent<Probe>()) << "remapped into the copy";

    copy->SetActive(true);
    test_support::Frames(1);
    EXPECT_TRUE(copy->GetComponent<Probe>()->started);
    EXPECT_FALSE(later->GetComponent<Probe>()->started) << "the original is still hidden";
}

// One fault inside an inactive template instance. The same kinds of fault stop the load when the
// instance is active, but here they come to light only when it is shown.
struct LaterFault {
    const char* name;
    const char* later;     // the inactive instance, as the file gives it
    const char* expected;  // must appear in the error
};

class ShownLaterFaults : public ShownLater, public ::testing::WithParamInterface<LaterFault> {};

// The file loads (the broken part is not read yet); the error shows when the object is first
// shown, once, naming the file and key, and the object stays as it was: empty. The rest plays on.
TEST_P(ShownLaterFaults, AreLoggedOnceWhenFirstShownAndLeaveTheObjectEmpty) {
    std::vector<std::string> errors;
    const Log::ListenerId listener = Log::AddListener([&errors](const LogMessage& m) {
        if (m.type == LogType::Error) errors.push_back(m.text);
    });
    std::string error;
    // Keeper is object 0 and the faulty instance object 1, which is why each error has to contain
    // /objects/1.
    const std::string scene =
        R"({"objects": [{"name": "Keeper", "components": [{"type": "Probe", "target": "Later"}]},
                                              )" +
        std::string(GetParam().later) + "]}";
    ASSERT_TRUE(Load(scene, error)) << error;
    GameObject* shown = Engine::Get().Find("Keeper")->GetComponent<Probe>()->target.get();
    ASSERT_NE(shown, nullptr);
    shown->SetActive(true);
    test_support::Frames(2);
    // Hidden and shown a second time to give the build another chance to fail. With the two frames
    // before it, this checks that neither a later frame nor another showing repeats the error.
    shown->SetActive(false);
    shown->SetActive(true);
    // The listener holds a reference to the local errors list, so it must be removed before that
    // list goes out of scope.
    Log::RemoveListener(listener);

    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'Later'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("test.json: /objects/1"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().expected), std::string::npos) << errors[0];
    EXPECT_EQ(shown->components().size(), 1u) << "nothing of a half build is kept";
    EXPECT_EQ(shown->transform().childCount(), 0u);
    // The template would have made this Collectable, so the tag shows that its values are not left
    // behind by a build that failed.
    EXPECT_EQ(shown->tag(), "Untagged");
    // Keeper and the empty Later. Children made for a failed build must not remain in the engine's
    // list either.
    EXPECT_EQ(Engine::Get().Objects().size(), 2u);
    EXPECT_EQ(Engine::Get().Find("Keeper")->GetComponent<Probe>()->ticks, 2) << "the game goes on";
}

// The faults lie in different parts of the build: the template file itself, an override of its
// component, and a path used by an added child. In the last two the coin template can be read, so
// there may be copied parts to undo.
INSTANTIATE_TEST_SUITE_P(
    Table, ShownLaterFaults,
    ::testing::Values(LaterFault{"MissingTemplate",
                                 R"({"name": "Later", "template": "ghost", "active": false})",
                                 "templates/ghost.json: cannot be read"},
                      LaterFault{"UnknownOverrideField",
                                 R"({"name": "Later", "template": "coin", "active": false,
                       "components": [{"type": "Probe", "cuont": 1}]})",
                                 "/components/0/cuont: expected a known field"},
                      LaterFault{"DanglingPathInAChild",
                                 R"({"name": "Later", "template": "coin", "active": false,
                       "children": [{"name": "Extra", "components": [{"type": "Probe", "target": "Later/Nowhere"}]}]})",
                                 "nothing is at \"Later/Nowhere\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Content, NamesResolveOnlyInsideTheContentFolder) {
    // None of the files need to exist, since Resolve judges the name and not whether it can be
    // read.
    Content::SetRoot(fs::temp_directory_path());
    struct Case {
        const char* name;
        // A ".." part is refused even in a/../b.json, which would end up inside the root, while a
        // "." part is accepted. Absolute and empty names are refused too.
        bool ok;
    } cases[] = {{"scenes/level.json", true}, {"a/../b.json", false}, {"/etc/passwd", false},
                 {"", false},                 {"../x", false},       {"templates/./coin.json", true}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Content::Resolve(c.name, error).has_value(), c.ok) << c.name << " " << error;
    }
}

TEST(Content, SymbolicLinksAreFollowedOnlyWhileTheyStayInsideTheContentFolder) {
    // The process id keeps test runs going on at the same time out of each other's folders. The
    // removal below clears what an earlier process with the same id may have left.
    const fs::path base = fs::temp_directory_path() / ("mansion-content-links-" + std::to_string(::getpid()));
    fs::remove_all(base);
    const fs::path root = base / "content";
    const fs::path outside = base / "outside";
    fs::create_directories(root / "templates");
    fs::create_directories(outside / "fx");
    std::ofstream(root / "templates" / "coin.json") << "{}";
    std::ofstream(outside / "secret.json") << "{}";
    std::ofstream(outside / "fx" / "spark.json") << "{}";
    // Three links placed inside the root: one to a file that is also inside, one to a file
    // outside, and one to a folder outside. For the last, spark.json is an ordinary file, so the
    // folders on the way to it must be checked as well.
    fs::create_symlink(root / "templates" / "coin.json", root / "templates" / "alias.json");
    fs::create_symlink(outside / "secret.json", root / "templates" / "secret.json");
    fs::create_directory_symlink(outside / "fx", root / "templates" / "fx");

    // The root is shared by the whole process. It is put back at the end so that it does not go on
    // naming a folder this test deletes.
    const fs::path before = Content::Root();
    Content::SetRoot(root);
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"templates/alias.json", true}, {"templates/secret.json", false}, {"templates/fx/spark.json", false}};
    for (const Case& c : cases) {
        // Declared anew for each case, so an error left by one case cannot satisfy the check of
        // the next.
        std::string text, error;
        EXPECT_EQ(Content::ReadText(c.name, text, error), c.ok) << c.name << " " << error;
        if (!c.ok) {
            EXPECT_NE(error.find("leads out of the content folder"), std::string::npos) << error;
        }
    }
    Content::SetRoot(before);
    fs::remove_all(base);
}

// Folders are resolved once; the file itself is looked at on every read.
TEST(Content, AFileReplacedByALinkLeadingOutAfterItWasReadIsRefused) {
    test_support::TempFolder base;
    const fs::path root = base.path() / "content";
    fs::create_directories(root / "templates");
    fs::create_directories(base.path() / "outside");
    std::ofstream(root / "templates" / "coin.json") << "{}";
    std::ofstream(base.path() / "outside" / "secret.json") << "{}";

    const fs::path before = Content::Root();
    Content::SetRoot(root);
    std::string text, error;
    // This first read has to succeed, so that whatever is remembered about the templates folder is
    // in place before the file is swapped.
    EXPECT_TRUE(Content::ReadText("templates/coin.json", text, error)) << error;
    // The old file has to go first, because a link cannot be created under a name that is taken.
    // The folder stays the same, and only the entry inside it changes.
    fs::remove(root / "templates" / "coin.json");
    fs::create_symlink(base.path() / "outside" / "secret.json", root / "templates" / "coin.json");
    // The name was accepted a moment ago, so an answer kept from the first read would let the
    // outside file through.
    EXPECT_FALSE(Content::ReadText("templates/coin.json", text, error));
    EXPECT_NE(error.find("leads out of the content folder"), std::string::npos) << error;
    Content::SetRoot(before);
}

}  // namespace
