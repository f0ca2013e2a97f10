#pragma once
// The build's local SDK configuration: a property list (XML or binary encoding) shipped as the
// content resource "Android/AndroidConfiguration", whose root is a dictionary. Every value is
// used through its text form (see engine/native/PropertyList.h).
#include <optional>
#include <string>
#include <string_view>

#include "engine/native/PropertyList.h"

namespace sdk {

class LocalConfiguration {
public:
    using Values = engine::PropertyList::Values;
    static constexpr const char* kResource = "Android/AndroidConfiguration";

    // The resource's file is the first that exists of <name>.plist, <name>.xml, <name>.bytes and
    // <name> in the content folder. nullopt with `error` when it is missing, is not a property
    // list, or its root is not a dictionary.
    static std::optional<Values> LoadResource(std::string_view name, std::string& error);
    static std::optional<Values> Parse(std::string_view bytes, std::string& error);
};

}  // namespace sdk
