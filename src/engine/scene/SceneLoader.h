#pragma once
// Scenes as data. A scene file is {"objects": [object, ...]}; an object is
//
//   {"name": "Sofa", "tag": "Upgradable", "layer": 0, "active": true,
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees) or [x, y, z, w], "scale": [x, y, z],
//    "template": "sofa",                      (optional: start from a copy of a template)
//    "components": [{"type": "Upgradable", "price": 60, ...}],   (fields by name)
//    "children": [object, ...]}
//
// On a template instance, a component entry whose type the template's root already has
// overrides that component's fields; other entries add components. References are written as
// paths: "Managers/Game" (from the scene's roots), "template:cash_item", or null.
// A file is either loaded whole or not at all: any error (syntax, unknown component type,
// unknown field, wrong type, dangling reference) leaves the engine untouched.
//
// A named template instance that the file makes inactive ("active": false) is loaded as a
// stand-in with only its name, tag, layer and placement: its template, overrides and children
// are read and built when it first becomes active (or is copied), so a part of the scene that
// is never shown costs neither the build nor, on a first start, reading its templates. Nothing
// outside it can point into it or at its components (a load naming such a path fails); paths
// inside it start from the file's roots as usual. An error found in it then is logged, naming
// the file and key, and the object stays empty.
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/JsonDocument.h"

namespace engine {

struct ObjectTree;

class SceneLoader {
public:
    // Installs the loader into the engine: scene names resolve to content/scenes/<name>.json,
    // or to a file path when the name is one.
    static void Install();
    static bool LoadFile(const std::filesystem::path& file, std::string& error);
    static bool LoadJson(const nlohmann::json& scene, const std::string& where, std::string& error);
    // A parsed scene file; the scene keeps the document, as objects built when first shown
    // read their part of it then.
    static bool LoadScene(std::shared_ptr<const JsonDocument> document, const std::string& where,
                          std::string& error);
    // Builds a template's tree (used by Templates).
    static bool BuildTemplate(const JsonValue& root, const std::string& where, ObjectTree& out,
                              std::string& error);
};

class SceneDump {
public:
    // Every object of the active and persistent scenes: path, active flags, tag, layer, world
    // position, and each component's type and fields (run-time state included). An object whose
    // contents are not built yet says "built": false.
    static nlohmann::json Dump();
};

}  // namespace engine
