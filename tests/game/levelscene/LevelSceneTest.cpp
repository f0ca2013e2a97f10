// The level scene from content, as the hosts start it: it holds every layout, but builds only
// the one being played, and "Next level" builds the next one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ClassState.h"
#include "FrameStepping.h"
#include "HostSetup.h"
#include "TempFolder.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldJson.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Content.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Templates.h"
#include "establishment/Upgradable.h"
#include "game/GameManager.h"
#include "services/sdk/SimulatedSdk.h"

namespace {

namespace fs = std::filesystem;
using engine::Engine;
using engine::GameObject;
using nlohmann::json;

constexpr const char* kLayouts[] = {"levels/parlour", "levels/ballroom", "levels/penthouse"};

class LevelScene : public ::testing::Test, public test_support::Stepping {
protected:
    void SetUp() override {
        host::ResetGame(1);
        engine::PlayerPrefs::SetStore(&prefs);
        UseContent(MANSION_TEST_CONTENT_DIR);
        host::InstallEngine(engine::PlatformSettings{});
        sdk::ConfigureSimulatedSdk(sdk::SimSdkSettings{});
        host::RegisterAllTypes();
        listener_ = engine::Log::AddListener([this](const engine::LogMessage& m) {
            if (m.type == engine::LogType::Error || m.type == engine::LogType::Exception)
                errors.push_back(m.text);
        });
    }
    void TearDown() override {
        engine::Log::RemoveListener(listener_);
        Engine::Get().Reset();
        sdk::ResetSdkClassState();
        host::ResetClassState();
        engine::PlayerPrefs::SetStore(nullptr);
        UseContent(MANSION_TEST_CONTENT_DIR);
    }
    // A first start reads templates and assets from here.
    static void UseContent(const fs::path& root) {
        engine::Content::SetRoot(root);
        engine::Templates::Clear();
        engine::AssetDatabase::Clear();
    }
    void Start(int level) {
        engine::PlayerPrefs::SetInt("Level", level);
        std::string error;
        ASSERT_TRUE(Engine::Get().LoadSceneNow("level", error)) << error;
        Frames(2);
        ASSERT_TRUE(game::GameManager::Instance);
    }
    static std::vector<GameObject*> Layouts() {
        std::vector<GameObject*> roots;
        for (const auto& r : game::GameManager::Instance->levels) roots.push_back(r.get());
        return roots;
    }
    static bool Inside(const GameObject& o, const GameObject& root) {
        for (const engine::Transform* t = &o.transform(); t != nullptr; t = t->parent())
            if (&t->gameObject() == &root) return true;
        return false;
    }
    // Everything for sale that the scene holds, shown or not, lies in the layout `index`, and
    // it is the whole layout: as many as its template holds.
    void OnlyLayoutBuilt(std::size_t index) {
        std::vector<GameObject*> layouts = Layouts();
        ASSERT_EQ(layouts.size(), std::size(kLayouts));
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            ASSERT_NE(layouts[i], nullptr);
            EXPECT_EQ(layouts[i]->IsBuilt(), i == index) << kLayouts[i];
            EXPECT_EQ(layouts[i]->activeSelf(), i == index) << kLayouts[i];
        }
        const auto upgradables = Engine::Get().FindObjectsOfType<game::Upgradable>(true);
        for (const game::Upgradable* u : upgradables)
            EXPECT_TRUE(Inside(u->gameObject(), *layouts[index])) << u->gameObject().Path();
        const GameObject* layout = engine::Templates::Load(kLayouts[index]);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(upgradables.size(), layout->GetComponentsInChildren<game::Upgradable>(true).size());
    }

    engine::MemoryPreferenceStore prefs;
    std::vector<std::string> errors;

private:
    engine::Log::ListenerId listener_ = 0;
};

TEST_F(LevelScene, OnlyTheLayoutBeingPlayedIsBuiltAndNextLevelBuildsTheNextOne) {
    Start(1);
    OnlyLayoutBuilt(1);
    game::GameManager::Instance->OnGameFinished();
    Frames(2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Level"), 2);
    OnlyLayoutBuilt(2);
    game::GameManager::Instance->OnGameFinished();
    Frames(2);
    OnlyLayoutBuilt(0);
    EXPECT_EQ(errors, std::vector<std::string>{});
}

// The templates a part of a scene names ("template" keys and "template:" references), and
// those they name in turn: file names under templates/, without ".json".
void NamedTemplates(const json& part, std::set<std::string>& out) {
    if (part.is_object()) {
        for (auto it = part.begin(); it != part.end(); ++it) {
            if (it.key() == "template" && it->is_string()) out.insert(it->get<std::string>());
            NamedTemplates(*it, out);
        }
    } else if (part.is_array()) {
        for (const json& e : part) NamedTemplates(e, out);
    } else if (part.is_string() && part.get<std::string>().rfind("template:", 0) == 0) {
        out.insert(part.get<std::string>().substr(9));
    }
}
std::set<std::string> TemplatesReached(const fs::path& content, std::set<std::string> names) {
    std::set<std::string> reached;
    while (!names.empty()) {
        std::string name = *names.begin();
        names.erase(names.begin());
        // "template:a/b/Child" names the file a/b.json when there is one.
        while (!fs::exists(content / "templates" / (name + ".json")) && name.find('/') != std::string::npos)
            name.erase(name.rfind('/'));
        if (!reached.insert(name).second) continue;
        NamedTemplates(json::parse(test_support::ReadFile(content / "templates" / (name + ".json"))), names);
    }
    return reached;
}

// What only the hidden layouts use is not even read on a first start: without those template
// files the first layout loads and plays.
TEST_F(LevelScene, AFirstStartReadsNoTemplateThatOnlyTheHiddenLayoutsUse) {
    test_support::TempFolder folder;
    const fs::path content = folder / "content";
    fs::copy(MANSION_TEST_CONTENT_DIR, content, fs::copy_options::recursive);
    std::set<std::string> shown, hidden;
    const json scene = json::parse(test_support::ReadFile(content / "scenes" / "level.json"));
    for (const json& o : scene["objects"])
        NamedTemplates(o, o["name"] == "Level2" || o["name"] == "Level3" ? hidden : shown);
    const std::set<std::string> used = TemplatesReached(content, shown);
    std::vector<std::string> hiddenOnly;
    for (const std::string& name : TemplatesReached(content, hidden))
        if (!used.contains(name)) hiddenOnly.push_back(name);
    for (const char* layout : {kLayouts[1], kLayouts[2]})
        ASSERT_NE(std::find(hiddenOnly.begin(), hiddenOnly.end(), layout), hiddenOnly.end()) << layout;
    for (const std::string& name : hiddenOnly)
        ASSERT_TRUE(fs::remove(content / "templates" / (name + ".json"))) << name;

    UseContent(content);
    Start(0);
    OnlyLayoutBuilt(0);
    Seconds(2);
    EXPECT_EQ(errors, std::vector<std::string>{});
}

// What the dump names an object by: its path, or its template's name.
class PathCodec final : public engine::RefCodec {
public:
    std::vector<const engine::Object*> targets;
    json EncodeRef(const engine::Object* target) override {
        if (target != nullptr) targets.push_back(target);
        return nullptr;
    }
    bool DecodeRef(const engine::JsonValue&, const engine::ComponentType*, engine::Object*&,
                   std::string& error) override {
        error = "nothing";
        return false;
    }
};

// A layout is built only when it is shown, so nothing outside a layout may point into it: the
// scene with every layout built at load, and every reference of every object outside them.
TEST_F(LevelScene, NothingOutsideALayoutPointsIntoIt) {
    json scene =
        json::parse(test_support::ReadFile(fs::path(MANSION_TEST_CONTENT_DIR) / "scenes" / "level.json"));
    for (json& o : scene["objects"]) o.erase("active");
    std::string error;
    ASSERT_TRUE(engine::SceneLoader::LoadJson(scene, "level scene, every layout built", error)) << error;
    Frames(2);
    std::vector<GameObject*> layouts = Layouts();
    for (const GameObject* l : layouts) ASSERT_TRUE(l != nullptr && l->IsBuilt());
    auto inAnyLayout = [&](const GameObject& o) {
        for (const GameObject* l : layouts)
            if (Inside(o, *l)) return true;
        return false;
    };
    std::size_t looked = 0;
    for (const auto& o : Engine::Get().Objects()) {
        if (inAnyLayout(*o)) continue;
        for (const auto& c : o->components()) {
            PathCodec codec;
            json fields = json::object();
            engine::JsonFieldWriter writer(fields, codec, true);
            c->Fields(writer);
            for (const engine::Object* target : codec.targets) {
                ++looked;
                const auto* object = dynamic_cast<const GameObject*>(target);
                if (const auto* component = dynamic_cast<const engine::Component*>(target))
                    object = &component->gameObject();
                ASSERT_NE(object, nullptr);
                // The list of layouts names the roots themselves, which stand in until built.
                const bool aRoot =
                    target == object && std::find(layouts.begin(), layouts.end(), object) != layouts.end();
                EXPECT_TRUE(aRoot || !inAnyLayout(*object))
                    << o->Path() << " (" << c->Type().Name() << ") points at " << object->Path();
            }
        }
    }
    EXPECT_GT(looked, 20u);
}

}  // namespace
