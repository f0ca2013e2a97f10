#pragma once
// A JSON file read once into a compact, read-only tree: what scenes, templates and assets are read
// from. The reader accepts exactly the documents nlohmann::json accepts and gives the same values
// (an object's members sorted by name, a repeated name keeping its last value, integers as signed
// or unsigned 64-bit numbers as they are written), but it builds no map nodes and no strings:
// names and texts are views into the file's text, and one array holds every value. A document
// it refuses is read again by nlohmann::json, whose message (line, column, what was expected) is
// the one reported.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class JsonValue {
public:
    enum class Type : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

    Type GetType() const { return type_; }
    bool IsNull() const { return type_ == Type::Null; }
    bool IsBoolean() const { return type_ == Type::Boolean; }
    bool IsInteger() const { return type_ == Type::Integer || type_ == Type::Unsigned; }
    bool IsFloat() const { return type_ == Type::Float; }
    bool IsNumber() const { return IsInteger() || IsFloat(); }
    bool IsString() const { return type_ == Type::String; }
    bool IsArray() const { return type_ == Type::Array; }
    bool IsObject() const { return type_ == Type::Object; }

    bool AsBoolean() const { return boolean_; }
    // An unsigned number above the largest signed one wraps, as nlohmann's get<std::int64_t> does.
    std::int64_t AsInteger() const;
    double AsDouble() const;  // any number
    float AsFloat() const;    // any number, rounded once (an integer straight to float)
    std::string_view AsString() const { return {text_, length_}; }

    // Elements of an array, members of an object (each with its Key()); nothing for other values.
    std::size_t Size() const { return IsArray() || IsObject() ? length_ : 0; }
    const JsonValue* begin() const { return IsArray() || IsObject() ? children_ : nullptr; }
    const JsonValue* end() const { return begin() + Size(); }
    const JsonValue& operator[](std::size_t i) const { return children_[i]; }
    std::string_view Key() const { return {key_, keyLength_}; }
    // The member named `key` of an object, or nullptr.
    const JsonValue* Find(std::string_view key) const;

    // The value as nlohmann::json, and its text as nlohmann::json writes it (for messages).
    nlohmann::json ToJson() const;
    std::string Dump() const;

private:
    friend class JsonDocument;
    friend class JsonReader;
    template <class T>
    T Number() const;
    const char* key_ = nullptr;
    std::uint32_t keyLength_ = 0;
    std::uint32_t length_ = 0;  // of the text, or the number of children
    union {
        std::int64_t integer_ = 0;
        std::uint64_t unsigned_;
        double float_;
        const char* text_;
        const JsonValue* children_;
        std::size_t first_;  // while reading: the index of the first child in the document's array
    };
    Type type_ = Type::Null;
    bool boolean_ = false;
};

class JsonDocument {
public:
    // Containers nested deeper than this are refused: copies and destructors of a tree recurse
    // once per level, and nlohmann::json's parser too.
    static constexpr int kMaxDepth = 128;

    JsonDocument();
    ~JsonDocument();
    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;

    // Reads `text`; false with `error` = "nested deeper than 128 levels" or "not valid JSON (...)".
    static bool Parse(std::string text, JsonDocument& out, std::string& error);
    static JsonDocument FromJson(const nlohmann::json& value);

    const JsonValue& Root() const;

private:
    struct Storage;
    // Children were found by index while the array grew; once it is whole, by pointer.
    static void Link(std::vector<JsonValue>& values);
    std::unique_ptr<Storage> storage_;
};

}  // namespace engine
