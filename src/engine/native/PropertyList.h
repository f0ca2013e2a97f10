#pragma once
// Property lists (both standard encodings, XML and binary) read as a dictionary of text values:
// strings as they are, booleans "true"/"false", numbers in ordinary decimal, dates in ISO 8601
// (UTC), data in base64, arrays and dictionaries as JSON text.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class PropertyList {
public:
    using Values = std::map<std::string, std::string, std::less<>>;
    // nullopt with `error` when the bytes are no property list or its root is not a dictionary.
    static std::optional<Values> ReadDictionary(std::string_view bytes, std::string& error);
};

}  // namespace engine
