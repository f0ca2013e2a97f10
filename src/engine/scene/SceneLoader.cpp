#include "engine/scene/SceneLoader.h"

#include <deque>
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

// Where an object is in its file, for messages only: each step names the one above it, so a
// path ("templates/sofa.json: /root/children/2") is written only when something fails.
struct Where {
    // Null for a first step. Otherwise it points at a step stored in the same Builder, so a Where
    // must not be used after that Builder is gone.
    const Where* above;
    std::string_view top;  // the first step's text
    std::size_t child;     // the object's index among the children of `above`

    // Recurses up to the first step and adds one "/children/<index>" on the way back. With top
    // "a.json: /root", child 2 and then its child 0 give "a.json: /root/children/2/children/0".
    std::string Text() const {
        return above == nullptr ? std::string(top) : above->Text() + "/children/" + std::to_string(child);
    }
    std::string Component(std::size_t i) const { return Text() + "/components/" + std::to_string(i); }
};

// A component whose fields are read once every object of the file exists.
struct PendingFields {
    // The pointers here are borrowed: the component from the tree being built, the entry from the
    // parsed document, the step from the Builder. All three must stay in place until ReadFields
    // has run.
    Component* component;
    const JsonValue* fields;  // the component's entry, its "type" included
    const Where* object;
    std::size_t index;  // among the object's components
    GameObject* scope;  // templates: paths resolve below this root; scenes: nullptr
};

// What the deferred objects of one scene file share: the file's roots, which their paths
// start from when they are built later, and the file's text, which their specs point into.
struct SceneFile {
    // Held as Ref because a root can be gone by the time a deferred object is built; the reader
    // checks get() for null. The list stays empty until LoadScene has read the fields of the whole
    // file.
    std::vector<Ref<GameObject>> roots;
    std::shared_ptr<const JsonDocument> document;
};

// A scene object is left unbuilt when it is a named template instance that the file makes
// inactive: its template, overrides and children are read when it first becomes active.
bool BuiltWhenShown(const JsonValue& spec) {
    const JsonValue* active = spec.Find("active");
    const JsonValue* name = spec.Find("name");
    const JsonValue* t = spec.Find("template");
    return active != nullptr && active->IsBoolean() && !active->AsBoolean() && name != nullptr &&
           name->IsString() && t != nullptr && t->IsString();
}

// The object on the way to `path` whose contents are not built yet, if any: nothing can
// point below it (or at its components) until it is first shown.
const GameObject* UnbuiltOnTheWay(const std::vector<GameObject*>& roots, std::string_view path) {
    // Walks one path segment per round. For "Managers/Game" the slash is at 8, so a root
    // "Managers" is looked up first, the prefix is cut after the slash, and "Game" is looked up
    // among its children. With no slash left, substr(0, npos) is the whole remaining segment.
    std::size_t slash = path.find('/');
    const GameObject* at = nullptr;
    for (GameObject* r : roots)
        if (r->name() == path.substr(0, slash)) at = r;
    while (at != nullptr) {
        // Tested before the end of the path is, so an unbuilt object named by the last segment is
        // reported too.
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

// Owns the template's objects: the root pointer that Templates::Load returns comes from this tree.
struct TemplateEntry {
    ObjectTree tree;
    std::string name;
};

// std::less<> lets find and contains take a string_view without making a std::string first. An
// entry is added after its template has loaded completely, so a hit is a finished template.
std::map<std::string, TemplateEntry, std::less<>>& TemplateCache() {
    static std::map<std::string, TemplateEntry, std::less<>> cache;
    return cache;
}

// Names of the templates being built right now, outermost first. Building a template can load
// another, and a name that turns up here a second time means a cycle, which would otherwise
// recurse without end.
std::vector<std::string>& TemplatesLoading() {
    static std::vector<std::string> loading;
    return loading;
}

// Shared by every asset type, so a name can stand for one asset of one type at a time; a request
// for the name with another type is an error.
std::map<std::string, std::shared_ptr<Asset>, std::less<>>& AssetCache() {
    static std::map<std::string, std::shared_ptr<Asset>, std::less<>> cache;
    return cache;
}

// Takes the text by value so that callers can move it in, and puts `where` in front of the
// parser's message so that it names the file.
bool ParseJson(std::string text, const std::string& where, JsonDocument& out, std::string& error) {
    if (JsonDocument::Parse(std::move(text), out, error)) return true;
    error = where + ": " + error;
    return false;
}

// For "Managers/Game" the first part is "Managers" and the rest, "Game", is searched below that
// root. If a root has the right name but nothing at the rest of the path, later roots with the
// same name are tried as well.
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

// Templates live in folders too: the longest prefix of `rest` naming a template file is the
// template, the rest a path inside it ("customers/guest/Body"). A template already loaded names
// its file without asking the file system.
std::size_t TemplateNameEnd(std::string_view rest) {
    // Tries the whole text, then shortens it by one segment at a time. "customers/guest/Body" has
    // 20 characters; if no template has that full name, split becomes 15, and "customers/guest" is
    // tried next. A hit there returns 15, and the caller reads "Body" from position 16.
    std::size_t split = rest.size();
    std::string ignored;
    while (split != std::string::npos && split > 0) {
        std::string_view prefix = rest.substr(0, split);
        if (TemplateCache().contains(prefix)) break;
        // A prefix that Resolve refuses counts as no match, so its message is dropped and a
        // shorter prefix is tried.
        auto file = Content::Resolve("templates/" + std::string(prefix) + ".json", ignored);
        if (file && std::filesystem::exists(*file)) break;
        // Searching from split - 1 skips the slash just used; the loop condition keeps split above
        // 0, so the subtraction cannot wrap.
        split = rest.rfind('/', split - 1);
    }
    // No prefix matched: fall back to the first segment, or npos when there is no slash, so that
    // Templates::Load gets a name to report as failing.
    if (split == std::string::npos || split == 0) split = rest.find('/');
    return split;
}

// Decodes "path", "template:name[/child]" and null; assets by name through the database.
class PathCodec final : public RefCodec {
public:
    // Starting points for plain paths when `scope` is null. Left empty for templates and assets,
    // where a plain path therefore cannot reach a scene object.
    std::vector<GameObject*> roots;
    // When set, plain paths are resolved below this object in place of the roots. ReadFields
    // changes it for each queued entry.
    GameObject* scope = nullptr;

    // This codec is used for reading; DumpCodec does the writing.
    json EncodeRef(const Object*) override { return nullptr; }

    // First finds the object, then turns it into what the field wants: the object itself when
    // `type` is null, otherwise its component of that type. `out` is set only on success, and a
    // null value succeeds with a null pointer.
    bool DecodeRef(const JsonValue& value, const ComponentType* type, Object*& out,
                   std::string& error) override {
        if (value.IsNull()) {
            out = nullptr;
            return true;
        }
        auto wanted = [type] {
            return type != nullptr ? "a path to an object with a " + type->Name()
                                   : std::string("a path to an object");
        };
        if (!value.IsString()) {
            error = wanted();
            return false;
        }
        std::string_view text = value.AsString();
        const GameObject* target = nullptr;
        if (text.starts_with("template:")) {
            // 9 is the length of "template:".
            std::string_view rest = text.substr(9);
            std::size_t split = TemplateNameEnd(rest);
            std::string why;
            const GameObject* root = Templates::Load(rest.substr(0, split), why);
            if (root == nullptr) {
                error = wanted() + " (" + why + ")";
                return false;
            }
            target = root;
            // When the name takes up the whole text there is no inner path, and the template's
            // root is the target.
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
            // Done after the lookup has failed, to give a better reason than "nothing is at".
            // Objects inside templates are built at once, so the question does not arise when a
            // scope is set.
            const GameObject* unbuilt = scope == nullptr ? UnbuiltOnTheWay(roots, text) : nullptr;
            error = wanted() + (unbuilt != nullptr ? " (" + NotBuiltYet(*unbuilt) + ")"
                                                   : " (nothing is at \"" + std::string(text) + "\")");
            return false;
        }
        if (type == nullptr) {
            out = const_cast<GameObject*>(target);
            return true;
        }
        Component* c = target->GetComponent(*type);
        if (c == nullptr) {
            error =
                wanted() + (target->IsBuilt() ? " (\"" + std::string(text) + "\" has no " + type->Name() + ")"
                                              : " (" + NotBuiltYet(*target) + ")");
            return false;
        }
        out = c;
        return true;
    }

    // Goes through the database, so fields naming the same asset share one instance while it stays
    // cached. Null clears the field.
    bool DecodeAsset(const JsonValue& value, const AssetType& type, std::shared_ptr<Asset>& out,
                     std::string& error) override {
        if (value.IsNull()) {
            out.reset();
            return true;
        }
        if (!value.IsString()) {
            error = "the name of a " + type.name + " asset";
            return false;
        }
        std::string why;
        out = AssetDatabase::Load(value.AsString(), type, why);
        if (!out) {
            error = "the name of a " + type.name + " asset (" + why + ")";
            return false;
        }
        return true;
    }
};

// Holds the state of one load. Build or BuildInto must come first and fills `pending`; ReadFields
// then works through it. After a failure `error` tells why, and the caller drops the partly built
// tree.
class Builder {
public:
    std::vector<PendingFields> pending;
    std::string error;
    // Scenes only: where objects left unbuilt find the file's roots and text later.
    std::shared_ptr<SceneFile> scene;

    // The first step of a file's objects; it and the steps below live as long as the builder.
    const Where& Top(std::string text) {
        return steps_.emplace_back(Where{nullptr, tops_.emplace_back(std::move(text)), 0});
    }

    // Keeps the first message, so a later failure cannot hide the cause. Returns false so that a
    // caller can return the call itself.
    bool Fail(const std::string& path, const std::string& what) {
        if (error.empty()) error = path + ": " + what;
        return false;
    }

    // Builds `spec` into `tree` under `parent`; `scope` is the template root for templates.
    GameObject* Build(const JsonValue& spec, const Where& at, ObjectTree& tree, GameObject* parent,
                      bool inTemplate) {
        if (!spec.IsObject()) {
            Fail(at.Text(), "expected an object");
            return nullptr;
        }
        static constexpr std::string_view kKeys[] = {"name",       "tag",      "layer", "active",
                                                     "position",   "rotation", "scale", "template",
                                                     "components", "children"};
        // Runs before anything is created. A misspelt key such as "postion" would otherwise be
        // ignored and leave the object at its default place.
        for (const JsonValue& member : spec)
            if (std::find(std::begin(kKeys), std::end(kKeys), member.Key()) == std::end(kKeys)) {
                Fail(at.Text() + "/" + std::string(member.Key()),
                     "unknown key (an object has name, tag, layer, active, position, "
                     "rotation, scale, template, components, children)");
                return nullptr;
            }

        // Templates are built in full. BuildInto reaches this with inTemplate false and the scene
        // set, so an inactive named instance nested in a deferred one is deferred in its turn.
        const bool deferred = !inTemplate && scene != nullptr && BuiltWhenShown(spec);
        GameObject* o = nullptr;
        const JsonValue* templateName = spec.Find("template");
        if (templateName != nullptr && !deferred) {
            if (!templateName->IsString()) {
                Fail(at.Text() + "/template", "expected the name of a template");
                return nullptr;
            }
            std::string why;
            const GameObject* original = Templates::Load(templateName->AsString(), why);
            if (original == nullptr) {
                Fail(at.Text() + "/template", why);
                return nullptr;
            }
            ObjectTree copy = Engine::Get().CloneDetached(*original);
            // The root is noted before the loop moves the copy's objects into the enclosing tree,
            // which then owns everything built from one top-level entry.
            o = copy.root();
            for (auto& obj : copy.objects) tree.objects.push_back(std::move(obj));
            if (parent != nullptr) o->transform().SetParent(&parent->transform(), false);
        } else {
            o = tree.Add("GameObject", parent);
        }

        // Start from what the object has now, so a key the file leaves out keeps the template's
        // value, or the new object's default. A template root on layer 3 stays on 3 unless the
        // entry has "layer".
        std::string name = o->name(), tag = o->tag();
        int layer = o->layer();
        bool active = o->activeSelf();
        Vec3 position = o->transform().localPosition(), scale = o->transform().localScale();
        Quat rotation = o->transform().localRotation();
        // The object's own keys; the others were checked above and are read below.
        PathCodec none;
        JsonFieldReader own(spec, none, JsonFieldReader::PathText([&at] { return at.Text(); }));
        Field(own, "name", name);
        Field(own, "tag", tag);
        Field(own, "layer", layer);
        Field(own, "active", active);
        Field(own, "position", position);
        Field(own, "rotation", rotation);
        Field(own, "scale", scale);
        if (!own.ok()) {
            // Copied as it is, without Fail, because the reader was given the object's path and
            // needs no prefix added.
            error = own.error();
            return nullptr;
        }
        // 31 passes and 32 fails; the check comes before SetLayer so that an invalid number does
        // not reach the object.
        if (layer < 0 || layer > 31) {
            Fail(at.Text() + "/layer", "expected a layer from 0 to 31");
            return nullptr;
        }
        // A template instance may leave out its name and keep that of the template's root; a plain
        // object has nothing to take one from.
        if (spec.Find("name") == nullptr && templateName == nullptr) {
            Fail(at.Text(), "expected a \"name\"");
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
            o->DeferContents(std::make_unique<DeferredInstance>(spec, at.Text(), scene));
            return o;
        }
        return BuildParts(spec, at, tree, o, inTemplate) ? o : nullptr;
    }

    // The contents of a deferred template instance `o`, which a load made from `spec` earlier:
    // what the file gives (tag, layer, placement) stays as `o` has it now, the rest comes from
    // the template.
    bool BuildInto(const JsonValue& spec, const Where& at, ObjectTree& made, GameObject& o) {
        // Relies on BuiltWhenShown having accepted `spec`: "template" is present and a string, so
        // Find is used without a null check.
        std::string why;
        const GameObject* original = Templates::Load(spec.Find("template")->AsString(), why);
        if (original == nullptr) return Fail(at.Text() + "/template", why);
        // Saved before the clone brings in the template's own values. They are taken from the
        // object and not from the file, since they may have changed since the scene was loaded.
        const std::string tag = o.tag();
        const int layer = o.layer();
        const Vec3 position = o.transform().localPosition(), scale = o.transform().localScale();
        const Quat rotation = o.transform().localRotation();
        Engine::Get().CloneInto(*original, o, made);
        // Only what the file spelled out is put back. With "position" given but no "layer", the
        // object keeps its present position and takes the template's layer.
        if (spec.Find("tag") != nullptr) o.SetTag(tag);
        if (spec.Find("layer") != nullptr) o.SetLayer(layer);
        if (spec.Find("position") != nullptr) o.transform().SetLocalPosition(position);
        if (spec.Find("rotation") != nullptr) o.transform().SetLocalRotation(rotation);
        if (spec.Find("scale") != nullptr) o.transform().SetLocalScale(scale);
        return BuildParts(spec, at, made, &o, false);
    }

    // Components (new ones, or overrides of a template's) and children of `spec` on `o`.
    bool BuildParts(const JsonValue& spec, const Where& at, ObjectTree& tree, GameObject* o,
                    bool inTemplate) {
        // Having a template decides how component entries are read: with one, an entry may
        // override a component that is already there; without one, each entry other than Transform
        // adds a component, so the same type twice gives two.
        const JsonValue* templateName = spec.Find("template");
        if (const JsonValue* comps = spec.Find("components")) {
            if (!comps->IsArray()) {
                Fail(at.Text() + "/components", "expected an array of components");
                return false;
            }
            for (std::size_t i = 0; i < comps->Size(); ++i) {
                const JsonValue& c = (*comps)[i];
                const JsonValue* typeName = c.Find("type");
                if (typeName == nullptr || !typeName->IsString()) {
                    Fail(at.Component(i), "expected an object with a \"type\"");
                    return false;
                }
                const ComponentType* type = TypeRegistry::Find(typeName->AsString());
                if (type == nullptr) {
                    Fail(at.Component(i) + "/type",
                         "unknown component type \"" + std::string(typeName->AsString()) + "\"");
                    return false;
                }
                Component* component = nullptr;
                // The object already has its Transform, so an entry for it sets fields on that one
                // and does not add a second.
                if (type == &Transform::StaticType())
                    component = &o->transform();
                else if (templateName != nullptr)
                    component = o->GetComponent(*type);
                if (component == nullptr) {
                    // Reached only when a component has to be created; an entry that found an
                    // existing one needs no new instance.
                    if (type->IsAbstract()) {
                        Fail(at.Component(i) + "/type",
                             "\"" + std::string(typeName->AsString()) + "\" cannot be created on its own");
                        return false;
                    }
                    component = o->AddComponent(*type);
                }
                // Fields wait until the whole file is built, as they may refer to objects that do
                // not exist yet. The scope is null here; BuildTemplate fills it in once its root
                // is known.
                pending.push_back({component, &c, &at, i, nullptr});
            }
        }
        // Each entry makes a new child. On a template instance these come in addition to the
        // children copied from the template; they do not override them by name.
        if (const JsonValue* kids = spec.Find("children")) {
            if (!kids->IsArray()) {
                Fail(at.Text() + "/children", "expected an array of objects");
                return false;
            }
            for (std::size_t i = 0; i < kids->Size(); ++i)
                if (Build((*kids)[i], steps_.emplace_back(Where{&at, {}, i}), tree, o, inTemplate) == nullptr)
                    return false;
        }
        return true;
    }

    // Call after every Build has succeeded. Stops at the first bad entry, with earlier components
    // already filled in, so on false the objects must be discarded.
    bool ReadFields(PathCodec& codec) {
        for (PendingFields& p : pending) {
            std::string why;
            codec.scope = p.scope;
            Component* c = p.component;
            const Where* object = p.object;
            const std::size_t index = p.index;
            if (!JsonFieldReader::Read(
                    *p.fields, codec,
                    JsonFieldReader::PathText([object, index] { return object->Component(index); }),
                    [c](FieldVisitor& v) { c->Fields(v); }, why, "type")) {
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
        // `spec` must lie inside the document held by `scene`: the shared pointer is what keeps
        // the raw pointer valid after the load has returned.
        DeferredInstance(const JsonValue& spec, std::string path, std::shared_ptr<SceneFile> scene)
            : spec_(&spec), path_(std::move(path)), scene_(std::move(scene)) {}

        // Repeats the two passes with a fresh Builder, since the one that loaded the scene is
        // gone. Roots destroyed in the meantime are skipped, so a path starting at one of them
        // fails as not found. ReadFields runs only if BuildInto succeeded.
        bool Build(GameObject& object, ObjectTree& made, std::string& error) override {
            Builder b;
            b.scene = scene_;
            PathCodec codec;
            for (const Ref<GameObject>& r : scene_->roots)
                if (GameObject* root = r.get()) codec.roots.push_back(root);
            if (!b.BuildInto(*spec_, b.Top(path_), made, object) || !b.ReadFields(codec)) {
                error = b.error;
                return false;
            }
            return true;
        }

    private:
        const JsonValue* spec_;  // in scene_->document
        std::string path_;
        std::shared_ptr<SceneFile> scene_;
    };

    // A deque because adding at its end leaves existing elements where they are. Steps point at
    // their parents and pending entries point at steps, so a vector that grew would break both.
    std::deque<Where> steps_;
    // The text that each first step's string_view refers to; the strings must not move either,
    // since a short string keeps its characters inside the object.
    std::deque<std::string> tops_;
};

}  // namespace

// ---- templates ----

bool SceneLoader::BuildTemplate(const JsonValue& root, const std::string& where, ObjectTree& out,
                                std::string& error) {
    // `scene` stays null, which rules out deferring. On failure `out` may hold a partial tree that
    // the caller has to drop.
    Builder b;
    if (b.Build(root, b.Top(where + ": /root"), out, nullptr, true) == nullptr) {
        error = b.error;
        return false;
    }
    // The root is known only after Build. From here a path such as "Body/Hat" in any component is
    // looked up below it, whichever object the component is on.
    for (auto& p : b.pending) p.scope = out.root();
    PathCodec codec;
    if (!b.ReadFields(codec)) {
        error = b.error;
        return false;
    }
    return true;
}

// Returns the cached root, or reads the file, builds it and caches it. A failed template is not
// cached, so the next call reads the file again. The result belongs to the cache; callers copy it
// to get an object of their own.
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
    JsonDocument doc;
    if (!ParseJson(std::move(text), rel, doc, error)) return nullptr;
    const JsonValue* root = doc.Root().Find("root");
    if (root == nullptr || doc.Root().Size() != 1) {
        error = rel + ": expected {\"root\": {object}}";
        return nullptr;
    }
    // Stays on the list while the fields are read too, so a field that refers to "template:" plus
    // this same name is caught as a cycle as well. The result is kept in `ok` so that the name is
    // removed on failure too.
    loading.push_back(n);
    ObjectTree tree;
    bool ok = SceneLoader::BuildTemplate(*root, rel, tree, error);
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

// Finds the entry whose root is the object's topmost ancestor, then swaps the root's name in the
// path for the template's. If "customers/guest" has a root named "Guest", the path "Guest/Body"
// loses 5 characters and becomes "template:customers/guest/Body".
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

// Roots returned by Load belong to the entries dropped here, so fetch them again by name
// afterwards.
void Templates::Clear() {
    TemplateCache().clear();
}

// ---- assets ----

std::shared_ptr<Asset> AssetDatabase::Load(std::string_view name, const AssetType& type, std::string& error) {
    auto& cache = AssetCache();
    if (auto it = cache.find(name); it != cache.end()) {
        // Types are compared by address, so each asset type must be represented by a single
        // AssetType object.
        if (&it->second->Type() != &type) {
            error = "asset \"" + std::string(name) + "\" is a " + it->second->Type().name + ", not a " +
                    type.name;
            return nullptr;
        }
        return it->second;
    }
    std::string rel = "assets/" + std::string(name) + ".json", text;
    if (!Content::ReadText(rel, text, error)) return nullptr;
    JsonDocument doc;
    if (!ParseJson(std::move(text), rel, doc, error)) return nullptr;
    const JsonValue& root = doc.Root();
    const JsonValue* typeName = root.Find("type");
    if (typeName == nullptr || !typeName->IsString()) {
        error = rel + ": expected {\"type\": \"" + type.name + "\", \"fields\": {...}}";
        return nullptr;
    }
    if (typeName->AsString() != type.name) {
        error = rel + ": /type: expected \"" + type.name + "\", got " + typeName->Dump();
        return nullptr;
    }
    for (const JsonValue& member : root)
        if (member.Key() != "type" && member.Key() != "fields") {
            error = rel + ": /" + std::string(member.Key()) + ": unknown key (an asset has type and fields)";
            return nullptr;
        }
    // The name is set before the fields are read and checked, so it is already there for both
    // steps.
    std::shared_ptr<Asset> asset = type.create();
    asset->SetName(std::string(name));
    // Has neither roots nor a scope, so an asset can refer to templates, other assets and null,
    // but not to objects of a scene.
    PathCodec codec;
    // No "fields" reads as none given.
    if (const JsonValue* fields = root.Find("fields");
        fields != nullptr &&
        !JsonFieldReader::Read(
            *fields, codec, rel + ": /fields", [&](FieldVisitor& v) { asset->Fields(v); }, error))
        return nullptr;
    // Runs even when the file has no "fields", so the defaults have to pass as well. The asset is
    // cached after this check, and one that fails is read again on the next request.
    std::string why;
    if (!asset->Validate(why)) {
        error = rel + ": " + why;
        return nullptr;
    }
    cache[std::string(name)] = asset;
    return asset;
}

// `asset` must not be null. An entry with the same name is replaced, while holders of the earlier
// asset keep it through their shared pointer. The name is copied into the asset before it is moved
// into the map.
void AssetDatabase::Add(std::string name, std::shared_ptr<Asset> asset) {
    asset->SetName(name);
    AssetCache()[std::move(name)] = std::move(asset);
}

// Assets still held elsewhere live on, but a later Load of the same name makes a separate
// instance.
void AssetDatabase::Clear() {
    AssetCache().clear();
}
void AssetDatabase::LogLoadError(const std::string& error) {
    Log::Error("Asset failed to load: " + error);
}

// ---- scenes ----

void SceneLoader::Install() {
    // A name ending in ".json" that exists as a file is loaded from that path; anything else is a
    // scene name. "Kitchen" becomes "scenes/Kitchen.json", and a missing "x.json" is looked for as
    // "scenes/x.json.json".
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
    auto doc = std::make_shared<JsonDocument>();
    if (!ParseJson(std::move(text), file.string(), *doc, error)) return false;
    return LoadScene(std::move(doc), file.string(), error);
}

bool SceneLoader::LoadJson(const json& scene, const std::string& where, std::string& error) {
    return LoadScene(std::make_shared<JsonDocument>(JsonDocument::FromJson(scene)), where, error);
}

// Everything up to the adoption works on local trees, so an error returns before the engine has
// been given any of the scene's objects.
bool SceneLoader::LoadScene(std::shared_ptr<const JsonDocument> document, const std::string& where,
                            std::string& error) {
    const JsonValue& scene = document->Root();
    const JsonValue* objects = scene.Find("objects");
    if (objects == nullptr || !objects->IsArray()) {
        error = where + ": expected {\"objects\": [...]}";
        return false;
    }
    for (const JsonValue& member : scene)
        if (member.Key() != "objects") {
            error = where + ": /" + std::string(member.Key()) + ": unknown key (a scene has objects)";
            return false;
        }
    Builder b;
    b.scene = std::make_shared<SceneFile>();
    // `scene` and `objects` stay valid after the move: it hands over the pointer, and the document
    // itself stays where it is.
    b.scene->document = std::move(document);
    std::vector<ObjectTree> trees;
    PathCodec codec;
    for (std::size_t i = 0; i < objects->Size(); ++i) {
        ObjectTree tree;
        if (b.Build((*objects)[i], b.Top(where + ": /objects/" + std::to_string(i)), tree, nullptr, false) ==
            nullptr) {
            error = b.error;
            return false;
        }
        // The root is noted before its tree is moved into the list.
        codec.roots.push_back(tree.root());
        trees.push_back(std::move(tree));
    }
    if (!b.ReadFields(codec)) {
        error = b.error;
        return false;
    }
    // Must come before waking: an object that becomes active then may have its contents built, and
    // that looks up paths from these roots.
    for (GameObject* r : codec.roots) b.scene->roots.emplace_back(r);
    // Everything is built: adopt all roots, then wake them all before any Start.
    std::vector<GameObject*> roots;
    roots.reserve(trees.size());
    for (ObjectTree& t : trees)
        roots.push_back(Engine::Get().Adopt(std::move(t), SceneSlot::Active, nullptr, false));
    for (GameObject* r : roots) Engine::Get().Wake(*r);
    return true;
}

// ---- dump ----

namespace {
class DumpCodec final : public RefCodec {
public:
    // A component is written as the path of its object, so a reference to either looks the same in
    // the dump. Template objects get their "template:" name, which tells them apart from scene
    // objects with an equal path.
    json EncodeRef(const Object* target) override {
        if (target == nullptr) return nullptr;
        const GameObject* o = dynamic_cast<const GameObject*>(target);
        if (o == nullptr)
            if (const auto* c = dynamic_cast<const Component*>(target)) o = &c->gameObject();
        if (o == nullptr) return nullptr;
        if (o->scene() == SceneSlot::Template) return Templates::NameOf(*o);
        return o->Path();
    }
    bool DecodeRef(const JsonValue&, const ComponentType*, Object*&, std::string& error) override {
        error = "nothing (dumps are not read back)";
        return false;
    }
};
}  // namespace

json SceneDump::Dump() {
    json out = json::array();
    DumpCodec codec;
    for (const auto& o : Engine::Get().Objects()) {
        // Templates are among the engine's objects but belong to no scene, so they are left out.
        if (o->scene() == SceneSlot::Template) continue;
        json entry;
        entry["path"] = o->Path();
        entry["active"] = o->activeInHierarchy();
        entry["activeSelf"] = o->activeSelf();
        // Written only when false; a missing "built" means the contents exist.
        if (!o->IsBuilt()) entry["built"] = false;
        entry["tag"] = o->tag();
        entry["layer"] = o->layer();
        // World position, unlike the local "position" of a scene file: a child at local x 1 under
        // an unrotated, unscaled parent at x 5 is dumped with x 6.
        Vec3 p = o->transform().position();
        entry["position"] = json::array({p.x, p.y, p.z});
        json comps = json::array();
        for (auto& c : o->components()) {
            // The Transform is not listed as a component, so local placement, rotation and scale
            // do not appear in the dump.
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
