// The reader of scene, template and asset files against nlohmann::json, which read them before:
// the same texts accepted with the same values, the same refused with the same message.
#include <nlohmann/json.hpp>

#include "FuzzHarness.h"
#include "engine/core/FieldJson.h"
#include "engine/core/JsonDocument.h"

namespace fuzz {
namespace {

bool CheckJson(std::string_view input, std::string& problem) {
    const std::string text(input);
    engine::JsonDocument doc;
    std::string error;
    const bool read = engine::JsonDocument::Parse(text, doc, error);
    // Deeper texts are refused before either reader builds anything (nlohmann::json's tree would
    // recurse once per level to free itself).
    if (engine::JsonNestingExceeds(text, engine::JsonDocument::kMaxDepth)) {
        if (read || error != "nested deeper than 128 levels") {
            problem = "a text nested too deep was not refused for it: " + error;
            return false;
        }
        return true;
    }
    std::string message;
    nlohmann::json reference;
    try {
        reference = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        message = std::string("not valid JSON (") + e.what() + ")";
    }
    if (!message.empty()) {
        if (read || error != message) {
            problem = read ? "a text nlohmann::json refuses was read"
                           : "refused with '" + error + "', not '" + message + "'";
            return false;
        }
        return true;
    }
    if (!read) {
        problem = "a text nlohmann::json reads was refused: " + error;
        return false;
    }
    // Written back, the values show their kinds too (1 and 1.0, the order of members).
    const std::string got = doc.Root().ToJson().dump(), want = reference.dump();
    if (got != want) {
        problem = "read as " + got.substr(0, 200) + " where nlohmann::json reads " + want.substr(0, 200);
        return false;
    }
    return true;
}

}  // namespace

Target JsonTarget() {
    return {"json", CheckJson};
}

}  // namespace fuzz
