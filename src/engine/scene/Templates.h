#pragma once
// Templates: object trees in content/templates/<name>.json ({"root": {object}}), kept out of
// every scene and copied by Instantiate. References inside a template are paths relative to
// its root ("" is the root itself, "Body/Hat" a descendant).
#include <string>
#include <string_view>

namespace engine {

class GameObject;

class Templates {
public:
    // The template's root object, loaded on first use; nullptr with `error` when it fails.
    static const GameObject* Load(std::string_view name, std::string& error);
    static const GameObject* Load(std::string_view name);  // logs the error
    // "template:<name>[/child/path]" for an object inside a loaded template; empty otherwise.
    static std::string NameOf(const GameObject& object);
    static void Clear();
};

}  // namespace engine
