// Scene, template and asset files: JSON from content/, read by name.
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "FuzzHarness.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldJson.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Templates.h"
#include "establishment/TileData.h"
#include "establishment/WorkerData.h"

namespace fuzz {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Frames a loaded scene or template instance runs: wake, the first Start and Update, and the
// delayed calls of the first frames (a rebake debounce, routines waiting a frame).
constexpr int kFramesAfterLoad = 3;

// The fuzz input's own file in the content copy, removed (and its cache entry dropped) when the
// check ends, so a later input never sees it.
class InputFile {
public:
    InputFile(const std::string& relative, std::string_view text) : path_(ContentCopy() / relative) {
        std::ofstream(path_, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    ~InputFile() {
        std::error_code ec;
        fs::remove(path_, ec);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

private:
    fs::path path_;
};

void RunFrames() {
    for (int i = 0; i < kFramesAfterLoad; ++i) engine::Engine::Get().Tick(1.0 / 60.0);
}

bool CheckScene(std::string_view input, std::string& problem) {
    RegisterTypesOnce();
    ResetEngine();
    InputFile file("scenes/fuzz_input.json", input);
    const std::size_t before = engine::Engine::Get().Objects().size();
    std::string error;
    if (!engine::SceneLoader::LoadFile(ContentCopy() / "scenes/fuzz_input.json", error)) {
        if (error.empty()) {
            problem = "the scene was refused without a message";
            return false;
        }
        if (engine::Engine::Get().Objects().size() != before) {
            problem = "a refused scene left objects behind (" + error + ")";
            return false;
        }
        return true;
    }
    RunFrames();
    (void)engine::SceneDump::Dump();
    engine::Engine::Get().Reset();
    return true;
}

bool CheckTemplate(std::string_view input, std::string& problem) {
    RegisterTypesOnce();
    ResetEngine();
    engine::Templates::Clear();
    bool ok = true;
    {
        InputFile file("templates/fuzz_input.json", input);
        std::string error;
        const engine::GameObject* root = engine::Templates::Load("fuzz_input", error);
        if (root == nullptr) {
            if (error.empty()) {
                problem = "the template was refused without a message";
                ok = false;
            }
        } else if (engine::Templates::NameOf(*root) != "template:fuzz_input") {
            problem = "the loaded template is not known by its name: '" + engine::Templates::NameOf(*root) + "'";
            ok = false;
        } else {
            // Two instances: the second copies a template the first one's wake may have touched.
            engine::Engine::Get().Instantiate(*root);
            engine::Engine::Get().Instantiate(*root, {1, 0, 1}, engine::Quat::Identity());
            RunFrames();
            (void)engine::SceneDump::Dump();
        }
    }
    engine::Engine::Get().Reset();
    engine::Templates::Clear();
    return ok;
}

// Writes assets the way files name them: other assets by name, objects never (an asset has none).
class NameCodec final : public engine::RefCodec {
public:
    json EncodeRef(const engine::Object*) override { return nullptr; }
    bool DecodeRef(const engine::JsonValue&, const engine::ComponentType*, engine::Object*&,
                   std::string& error) override {
        error = "nothing";
        return false;
    }
};

json WrittenFields(engine::Asset& asset) {
    json fields = json::object();
    NameCodec codec;
    engine::JsonFieldWriter writer(fields, codec, false);
    asset.Fields(writer);
    return fields;
}

// An asset that loads must write a form that loads again to the same fields: what a tool that
// rewrites content (or a test building assets from dumps) relies on.
bool CheckAssetAs(const engine::AssetType& type, std::string& problem) {
    engine::AssetDatabase::Clear();
    std::string error;
    std::shared_ptr<engine::Asset> first = engine::AssetDatabase::Load("fuzz_input", type, error);
    if (!first) {
        if (error.empty()) {
            problem = "the " + type.name + " asset was refused without a message";
            return false;
        }
        return true;
    }
    if (&first->Type() != &type || first->name() != "fuzz_input") {
        problem = "the asset loaded as " + first->Type().name + " named '" + first->name() + "'";
        return false;
    }
    json written = WrittenFields(*first);
    json again = json{{"type", type.name}, {"fields", written}};
    InputFile file("assets/fuzz_again.json", again.dump(-1, ' ', false, json::error_handler_t::replace));
    std::shared_ptr<engine::Asset> second = engine::AssetDatabase::Load("fuzz_again", type, error);
    if (!second) {
        problem = "the written form of a loaded " + type.name + " does not load: " + error;
        return false;
    }
    json rewritten = WrittenFields(*second);
    if (rewritten != written) {
        problem = "a " + type.name + " changes when written and read again: " + written.dump() + " became " +
                  rewritten.dump();
        return false;
    }
    return true;
}

bool CheckAsset(std::string_view input, std::string& problem) {
    RegisterTypesOnce();
    ResetEngine();
    bool ok = true;
    {
        InputFile file("assets/fuzz_input.json", input);
        for (const engine::AssetType* type :
             {&engine::Material::StaticAssetType(), &engine::AnimatorController::StaticAssetType(),
              &game::TileData::StaticAssetType(), &game::WorkerData::StaticAssetType()})
            if (!CheckAssetAs(*type, problem)) {
                ok = false;
                break;
            }
    }
    engine::AssetDatabase::Clear();
    return ok;
}

}  // namespace

Target SceneTarget() { return {"scene", CheckScene}; }
Target TemplateTarget() { return {"template", CheckTemplate}; }
Target AssetTarget() { return {"asset", CheckAsset}; }

}  // namespace fuzz
