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
#include <filesystem>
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
    static bool LoadDocument(const JsonValue& scene, const std::string& where, std::string& error);
    // Builds a template's tree (used by Templates).
    static bool BuildTemplate(const JsonValue& root, const std::string& where, ObjectTree& out,
                              std::string& error);
};

class SceneDump {
public:
    // Every object of the active and persistent scenes: path, active flags, tag, layer, world
    // position, and each component's type and fields (run-time state included).
    static nlohmann::json Dump();
};

}  // namespace engine
