#include "engine/scene/SceneLoader.h"

#include <map>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/FieldJson.h"
#include "engine/core/Log.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/Content.h"
#include "engine/scene/Templates.h"

namespace engine {

using nlohmann::json;

namespace {

// A component whose fields are read once every object of the file exists.
struct PendingFields {
    Component* component;
    json fields;
    std::string path;
    GameObject* scope;  // templates: paths resolve below this root; scenes: nullptr
};

// What the deferred objects of one scene file share: the file's roots, which their paths
// start from when they are built later.
struct SceneFile {
    std::vector<Ref<GameObject>> roots;
};

// A scene object is left unbuilt when it is a named template instance that the file makes
// inactive: its template, overrides and children are read when it first becomes active.
bool BuiltWhenShown(const json& spec) {
    auto active = spec.find("active");
    auto name = spec.find("name");
    auto t = spec.find("template");
    return active != spec.end() && active->is_boolean() && !active->get<bool>() && name != spec.end() &&
           name->is_string() && t != spec.end() && t->is_string();
}

// The object on the way to `path` whose contents are not built yet, if any: nothing can
// point below it (or at its components) until it is first shown.
const GameObject* UnbuiltOnTheWay(const std::vector<GameObject*>& roots, std::string_view path) {
    std::size_t slash = path.find('/');
    const GameObject* at = nullptr;
    for (GameObject* r : roots)
        if (r->name() == path.substr(0, slash)) at = r;
    while (at != nullptr) {
        if (!at->IsBuilt()) return at;
        if (slash == std::string_view::npos) return nullptr;
        path.remove_prefix(slash + 1);
        slash = path.find('/');
        const GameObject* next = nullptr;
        for (const Transform* child : at->transform().children())
            if (child->gameObject().name() == path.substr(0, slash)) next = &child->gameObject();
        at = next;
    }
    return nullptr;
}

std::string NotBuiltYet(const GameObject& unbuilt) {
    return "\"" + unbuilt.Path() +
           "\" is built only when it is first active; nothing outside it can point into it";
}

GameObject* FindInRoots(const std::vector<GameObject*>& roots, std::string_view path) {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots)
        if (r->name() == first) {
            if (slash == std::string_view::npos) return r;
            if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
        }
    return nullptr;
}

// Decodes "path", "template:name[/child]" and null; assets by name through the database.
class PathCodec final : public RefCodec {
public:
    std::vector<GameObject*> roots;
    GameObject* scope = nullptr;

    json EncodeRef(const Object*) override { return nullptr; }

    bool DecodeRef(const json& value, const ComponentType* type, Object*& out, std::string& error) override {
        if (value.is_null()) {
            out = nullptr;
            return true;
        }
        std::string wanted = type != nullptr ? "a path to an object with a " + type->Name() : "a path to an object";
        if (!value.is_string()) {
            error = wanted;
            return false;
        }
        std::string text = value.get<std::string>();
        const GameObject* target = nullptr;
        if (text.rfind("template:", 0) == 0) {
            // Templates live in folders too: the longest prefix naming a template file is the
            // template, the rest a path inside it ("template:customers/guest/Body").
            std::string rest = text.substr(9);
            std::size_t split = rest.size();
            std::string why, ignored;
            while (split != std::string::npos && split > 0) {
                auto file = Content::Resolve("templates/" + rest.substr(0, split) + ".json", ignored);
                if (file && std::filesystem::exists(*file)) break;
                split = rest.rfind('/', split - 1);
            }
            if (split == std::string::npos || split == 0) split = rest.find('/');
            const GameObject* root = Templates::Load(rest.substr(0, split), why);
            if (root == nullptr) {
                error = wanted + " (" + why + ")";
                return false;
            }
            target = root;
            if (split != std::string::npos && split < rest.size()) {
                Transform* t = root->transform().Find(rest.substr(split + 1));
                target = t != nullptr ? &t->gameObject() : nullptr;
            }
        } else if (scope != nullptr) {
            Transform* t = text.empty() || text == "." ? &scope->transform() : scope->transform().Find(text);
            target = t != nullptr ? &t->gameObject() : nullptr;
        } else {
            target = FindInRoots(roots, text);
        }
        if (target == nullptr) {
            const GameObject* unbuilt = scope == nullptr ? UnbuiltOnTheWay(roots, text) : nullptr;
            error = wanted + (unbuilt != nullptr ? " (" + NotBuiltYet(*unbuilt) + ")"
                                                 : " (nothing is at \"" + text + "\")");
            return false;
        }
        if (type == nullptr) {
            out = const_cast<GameObject*>(target);
            return true;
        }
        Component* c = target->GetComponent(*type);
        if (c == nullptr) {
            error = wanted + (target->IsBuilt() ? " (\"" + text + "\" has no " + type->Name() + ")"
                                                : " (" + NotBuiltYet(*target) + ")");
            return false;
        }
        out = c;
        return true;
    }

    bool DecodeAsset(const json& value, const AssetType& type, std::shared_ptr<Asset>& out,
                     std::string& error) override {
        if (value.is_null()) {
            out.reset();
            return true;
        }
        if (!value.is_string()) {
            error = "the name of a " + type.name + " asset";
            return false;
        }
        std::string why;
        out = AssetDatabase::Load(value.get<std::string>(), type, why);
        if (!out) {
            error = "the name of a " + type.name + " asset (" + why + ")";
            return false;
        }
        return true;
    }
};

class Builder {
public:
    std::vector<PendingFields> pending;
    std::string error;
    // Scenes only: where objects left unbuilt find the file's roots later.
    std::shared_ptr<SceneFile> scene;

    bool Fail(const std::string& path, const std::string& what) {
        if (error.empty()) error = path + ": " + what;
        return false;
    }

    // Builds `spec` into `tree` under `parent`; `scope` is the template root for templates.
    GameObject* Build(const json& spec, const std::string& path, ObjectTree& tree, GameObject* parent,
                      bool inTemplate) {
        if (!spec.is_object()) {
            Fail(path, "expected an object");
            return nullptr;
        }
        static const char* const kKeys[] = {"name", "tag",      "layer",      "active",  "position",
                                            "rotation", "scale", "template", "components", "children"};
        for (auto it = spec.begin(); it != spec.end(); ++it)
            if (std::find(std::begin(kKeys), std::end(kKeys), it.key()) == std::end(kKeys)) {
                Fail(path + "/" + it.key(), "unknown key (an object has name, tag, layer, active, position, "
                                            "rotation, scale, template, components, children)");
                return nullptr;
            }

        const bool deferred = !inTemplate && scene != nullptr && BuiltWhenShown(spec);
        GameObject* o = nullptr;
        if (auto t = spec.find("template"); t != spec.end() && !deferred) {
            if (!t->is_string()) {
                Fail(path + "/template", "expected the name of a template");
                return nullptr;
            }
            std::string why;
            const GameObject* original = Templates::Load(t->get<std::string>(), why);
            if (original == nullptr) {
                Fail(path + "/template", why);
                return nullptr;
            }
            ObjectTree copy = Engine::Get().CloneDetached(*original);
            o = copy.root();
            for (auto& obj : copy.objects) tree.objects.push_back(std::move(obj));
            if (parent != nullptr) o->transform().SetParent(&parent->transform(), false);
        } else {
            o = tree.Add("GameObject", parent);
        }

        json probe = json::object();
        for (const char* key : {"name", "tag", "layer", "active", "position", "rotation", "scale"})
            if (spec.contains(key)) probe[key] = spec[key];
        std::string name = o->name(), tag = o->tag();
        int layer = o->layer();
        bool active = o->activeSelf();
        Vec3 position = o->transform().localPosition(), scale = o->transform().localScale();
        Quat rotation = o->transform().localRotation();
        PathCodec none;
        std::string why;
        bool ok = JsonFieldReader::Read(probe, none, path, [&](FieldVisitor& v) {
            Field(v, "name", name);
            Field(v, "tag", tag);
            Field(v, "layer", layer);
            Field(v, "active", active);
            Field(v, "position", position);
            Field(v, "rotation", rotation);
            Field(v, "scale", scale);
        }, why);
        if (!ok) {
            Fail(why, "");
            error = why;
            return nullptr;
        }
        if (layer < 0 || layer > 31) {
            Fail(path + "/layer", "expected a layer from 0 to 31");
            return nullptr;
        }
        if (!spec.contains("name") && !spec.contains("template")) {
            Fail(path, "expected a \"name\"");
            return nullptr;
        }
        o->SetName(name);
        o->SetTag(tag);
        o->SetLayer(layer);
        o->SetActive(active);
        o->transform().SetLocalPosition(position);
        o->transform().SetLocalRotation(rotation);
        o->transform().SetLocalScale(scale);
        if (deferred) {
            o->DeferContents(std::make_unique<DeferredInstance>(spec, path, scene));
            return o;
        }
        return BuildParts(spec, path, tree, o, inTemplate) ? o : nullptr;
    }

    // The contents of a deferred template instance `o`, which a load made from `spec` earlier:
    // what the file gives (tag, layer, placement) stays as `o` has it now, the rest comes from
    // the template.
    bool BuildInto(const json& spec, const std::string& path, ObjectTree& made, GameObject& o) {
        std::string why;
        const GameObject* original = Templates::Load(spec["template"].get<std::string>(), why);
        if (original == nullptr) return Fail(path + "/template", why);
        const std::string tag = o.tag();
        const int layer = o.layer();
        const Vec3 position = o.transform().localPosition(), scale = o.transform().localScale();
        const Quat rotation = o.transform().localRotation();
        Engine::Get().CloneInto(*original, o, made);
        if (spec.contains("tag")) o.SetTag(tag);
        if (spec.contains("layer")) o.SetLayer(layer);
        if (spec.contains("position")) o.transform().SetLocalPosition(position);
        if (spec.contains("rotation")) o.transform().SetLocalRotation(rotation);
        if (spec.contains("scale")) o.transform().SetLocalScale(scale);
        return BuildParts(spec, path, made, &o, false);
    }

    bool ReadFields(PathCodec& codec) {
        for (PendingFields& p : pending) {
            std::string why;
            codec.scope = p.scope;
            Component* c = p.component;
            if (!JsonFieldReader::Read(
                    p.fields, codec, p.path, [c](FieldVisitor& v) { c->Fields(v); }, why)) {
                error = why;
                return false;
            }
        }
        return true;
    }

private:
    // A template instance of a scene that the file makes inactive, built when first shown.
    class DeferredInstance final : public DeferredContents {
    public:
        DeferredInstance(json spec, std::string path, std::shared_ptr<SceneFile> scene)
            : spec_(std::move(spec)), path_(std::move(path)), scene_(std::move(scene)) {}

        bool Build(GameObject& object, ObjectTree& made, std::string& error) override {
            Builder b;
            b.scene = scene_;
            PathCodec codec;
            for (const Ref<GameObject>& r : scene_->roots)
                if (GameObject* root = r.get()) codec.roots.push_back(root);
            if (!b.BuildInto(spec_, path_, made, object) || !b.ReadFields(codec)) {
                error = b.error;
                return false;
            }
            return true;
        }

    private:
        json spec_;
        std::string path_;
        std::shared_ptr<SceneFile> scene_;
    };

    // Components (new ones, or overrides of a template's) and children of `spec` on `o`.
    bool BuildParts(const json& spec, const std::string& path, ObjectTree& tree, GameObject* o,
                    bool inTemplate) {
        if (auto comps = spec.find("components"); comps != spec.end()) {
            if (!comps->is_array()) return Fail(path + "/components", "expected an array of components");
            for (std::size_t i = 0; i < comps->size(); ++i) {
                const json& c = (*comps)[i];
                std::string cpath = path + "/components/" + std::to_string(i);
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                    return Fail(cpath, "expected an object with a \"type\"");
                std::string typeName = c["type"].get<std::string>();
                const ComponentType* type = TypeRegistry::Find(typeName);
                if (type == nullptr)
                    return Fail(cpath + "/type", "unknown component type \"" + typeName + "\"");
                Component* component = nullptr;
                if (type == &Transform::StaticType()) component = &o->transform();
                else if (spec.contains("template")) component = o->GetComponent(*type);
                if (component == nullptr) {
                    if (type->IsAbstract())
                        return Fail(cpath + "/type", "\"" + typeName + "\" cannot be created on its own");
                    component = o->AddComponent(*type);
                }
                json fields = c;
                fields.erase("type");
                pending.push_back({component, std::move(fields), cpath, nullptr});
            }
        }
        if (auto kids = spec.find("children"); kids != spec.end()) {
            if (!kids->is_array()) return Fail(path + "/children", "expected an array of objects");
            for (std::size_t i = 0; i < kids->size(); ++i)
                if (Build((*kids)[i], path + "/children/" + std::to_string(i), tree, o, inTemplate) ==
                    nullptr)
                    return false;
        }
        return true;
    }
};

struct TemplateEntry {
    ObjectTree tree;
    std::string name;
};

std::map<std::string, TemplateEntry, std::less<>>& TemplateCache() {
    static std::map<std::string, TemplateEntry, std::less<>> cache;
    return cache;
}

std::vector<std::string>& TemplatesLoading() {
    static std::vector<std::string> loading;
    return loading;
}

std::map<std::string, std::shared_ptr<Asset>, std::less<>>& AssetCache() {
    static std::map<std::string, std::shared_ptr<Asset>, std::less<>> cache;
    return cache;
}

bool ParseJson(const std::string& text, const std::string& where, json& out, std::string& error) {
    if (JsonNestingExceeds(text)) {
        error = where + ": nested deeper than 128 levels";
        return false;
    }
    try {
        out = json::parse(text);
        return true;
    } catch (const json::exception& e) {
        // Syntax errors and numbers too large for a double (1E400) alike.
        error = where + ": not valid JSON (" + e.what() + ")";
        return false;
    }
}

}  // namespace

// ---- templates ----

bool SceneLoader::BuildTemplate(const json& root, const std::string& where, ObjectTree& out, std::string& error) {
    Builder b;
    if (b.Build(root, where + ": /root", out, nullptr, true) == nullptr) {
        error = b.error;
        return false;
    }
    for (auto& p : b.pending) p.scope = out.root();
    PathCodec codec;
    if (!b.ReadFields(codec)) {
        error = b.error;
        return false;
    }
    return true;
}

const GameObject* Templates::Load(std::string_view name, std::string& error) {
    auto& cache = TemplateCache();
    if (auto it = cache.find(name); it != cache.end()) return it->second.tree.root();
    std::string n(name);
    auto& loading = TemplatesLoading();
    if (std::find(loading.begin(), loading.end(), n) != loading.end()) {
        error = "template \"" + n + "\" contains itself";
        return nullptr;
    }
    std::string rel = "templates/" + n + ".json", text;
    if (!Content::ReadText(rel, text, error)) return nullptr;
    json doc;
    if (!ParseJson(text, rel, doc, error)) return nullptr;
    if (!doc.is_object() || !doc.contains("root") || doc.size() != 1) {
        error = rel + ": expected {\"root\": {object}}";
        return nullptr;
    }
    loading.push_back(n);
    ObjectTree tree;
    bool ok = SceneLoader::BuildTemplate(doc["root"], rel, tree, error);
    loading.pop_back();
    if (!ok) return nullptr;
    Engine::MarkTemplate(tree);
    TemplateEntry& e = cache[n];
    e.tree = std::move(tree);
    e.name = n;
    return e.tree.root();
}

const GameObject* Templates::Load(std::string_view name) {
    std::string error;
    const GameObject* t = Load(name, error);
    if (t == nullptr) Log::Error("Template " + std::string(name) + " failed to load: " + error);
    return t;
}

std::string Templates::NameOf(const GameObject& object) {
    const GameObject* root = &const_cast<GameObject&>(object).transform().root().gameObject();
    for (auto& [name, e] : TemplateCache())
        if (e.tree.root() == root) {
            std::string path = "template:" + name;
            if (root != &object) {
                std::string full = object.Path();
                path += full.substr(root->name().size());
            }
            return path;
        }
    return {};
}

void Templates::Clear() { TemplateCache().clear(); }

// ---- assets ----

std::shared_ptr<Asset> AssetDatabase::Load(std::string_view name, const AssetType& type, std::string& error) {
    auto& cache = AssetCache();
    if (auto it = cache.find(name); it != cache.end()) {
        if (&it->second->Type() != &type) {
            error = "asset \"" + std::string(name) + "\" is a " + it->second->Type().name + ", not a " + type.name;
            return nullptr;
        }
        return it->second;
    }
    std::string rel = "assets/" + std::string(name) + ".json", text;
    if (!Content::ReadText(rel, text, error)) return nullptr;
    json doc;
    if (!ParseJson(text, rel, doc, error)) return nullptr;
    if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string()) {
        error = rel + ": expected {\"type\": \"" + type.name + "\", \"fields\": {...}}";
        return nullptr;
    }
    if (doc["type"] != type.name) {
        error = rel + ": /type: expected \"" + type.name + "\", got " + doc["type"].dump();
        return nullptr;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "type" && it.key() != "fields") {
            error = rel + ": /" + it.key() + ": unknown key (an asset has type and fields)";
            return nullptr;
        }
    std::shared_ptr<Asset> asset = type.create();
    asset->SetName(std::string(name));
    PathCodec codec;
    json fields = doc.value("fields", json::object());
    if (!JsonFieldReader::Read(fields, codec, rel + ": /fields", [&](FieldVisitor& v) { asset->Fields(v); }, error))
        return nullptr;
    std::string why;
    if (!asset->Validate(why)) {
        error = rel + ": " + why;
        return nullptr;
    }
    cache[std::string(name)] = asset;
    return asset;
}

void AssetDatabase::Add(std::string name, std::shared_ptr<Asset> asset) {
    asset->SetName(name);
    AssetCache()[std::move(name)] = std::move(asset);
}

void AssetDatabase::Clear() { AssetCache().clear(); }
void AssetDatabase::LogLoadError(const std::string& error) { Log::Error("Asset failed to load: " + error); }

// ---- scenes ----

void SceneLoader::Install() {
    Engine::Get().SetSceneLoader([](const std::string& name, std::string& error) {
        std::filesystem::path asFile(name);
        if (asFile.extension() == ".json" && std::filesystem::exists(asFile)) return LoadFile(asFile, error);
        std::string rel = "scenes/" + name + ".json";
        auto path = Content::Resolve(rel, error);
        return path && LoadFile(*path, error);
    });
}

bool SceneLoader::LoadFile(const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (!ReadFile(file, text, error)) return false;
    json doc;
    if (!ParseJson(text, file.string(), doc, error)) return false;
    return LoadJson(doc, file.string(), error);
}

bool SceneLoader::LoadJson(const json& scene, const std::string& where, std::string& error) {
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
        error = where + ": expected {\"objects\": [...]}";
        return false;
    }
    for (auto it = scene.begin(); it != scene.end(); ++it)
        if (it.key() != "objects") {
            error = where + ": /" + it.key() + ": unknown key (a scene has objects)";
            return false;
        }
    Builder b;
    b.scene = std::make_shared<SceneFile>();
    std::vector<ObjectTree> trees;
    PathCodec codec;
    const json& objects = scene["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i) {
        ObjectTree tree;
        if (b.Build(objects[i], where + ": /objects/" + std::to_string(i), tree, nullptr, false) == nullptr) {
            error = b.error;
            return false;
        }
        codec.roots.push_back(tree.root());
        trees.push_back(std::move(tree));
    }
    if (!b.ReadFields(codec)) {
        error = b.error;
        return false;
    }
    for (GameObject* r : codec.roots) b.scene->roots.emplace_back(r);
    // Everything is built: adopt all roots, then wake them all before any Start.
    std::vector<GameObject*> roots;
    roots.reserve(trees.size());
    for (ObjectTree& t : trees) roots.push_back(Engine::Get().Adopt(std::move(t), SceneSlot::Active, nullptr, false));
    for (GameObject* r : roots) Engine::Get().Wake(*r);
    return true;
}

// ---- dump ----

namespace {
class DumpCodec final : public RefCodec {
public:
    json EncodeRef(const Object* target) override {
        if (target == nullptr) return nullptr;
        const GameObject* o = dynamic_cast<const GameObject*>(target);
        if (o == nullptr)
            if (const auto* c = dynamic_cast<const Component*>(target)) o = &c->gameObject();
        if (o == nullptr) return nullptr;
        if (o->scene() == SceneSlot::Template) return Templates::NameOf(*o);
        return o->Path();
    }
    bool DecodeRef(const json&, const ComponentType*, Object*&, std::string& error) override {
        error = "nothing (dumps are not read back)";
        return false;
    }
};
}  // namespace

json SceneDump::Dump() {
    json out = json::array();
    DumpCodec codec;
    for (const auto& o : Engine::Get().Objects()) {
        if (o->scene() == SceneSlot::Template) continue;
        json entry;
        entry["path"] = o->Path();
        entry["active"] = o->activeInHierarchy();
        entry["activeSelf"] = o->activeSelf();
        if (!o->IsBuilt()) entry["built"] = false;
        entry["tag"] = o->tag();
        entry["layer"] = o->layer();
        Vec3 p = o->transform().position();
        entry["position"] = json::array({p.x, p.y, p.z});
        json comps = json::array();
        for (auto& c : o->components()) {
            if (c.get() == &o->transform()) continue;
            json fields = json::object();
            JsonFieldWriter writer(fields, codec, true);
            c->Fields(writer);
            comps.push_back({{"type", c->Type().Name()}, {"fields", std::move(fields)}});
        }
        entry["components"] = std::move(comps);
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace engine
