#pragma once
// JSON forms of the field description: the writer serves --dump-scene, the reader serves
// scene, template and asset loading (clones copy fields directly, see FieldCopy.h). References
// and assets are encoded by a codec, so a file names them by path.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/JsonDocument.h"

namespace engine {

// Copies and destructors of JSON values recurse once per level, so a file nested thousands of
// levels deep would overflow the stack long after it parsed. Outside input is checked first:
// true when `text` nests arrays and objects deeper than `limit` (strings are skipped).
bool JsonNestingExceeds(std::string_view text, int limit = 128);

class RefCodec {
public:
    virtual ~RefCodec() = default;
    virtual nlohmann::json EncodeRef(const Object* target) = 0;
    // Sets `out` (nullptr for a null reference) or explains in `error` what was expected.
    virtual bool DecodeRef(const JsonValue& value, const ComponentType* type, Object*& out,
                           std::string& error) = 0;
    virtual nlohmann::json EncodeAsset(const Asset* asset);
    virtual bool DecodeAsset(const JsonValue& value, const AssetType& type, std::shared_ptr<Asset>& out,
                             std::string& error);
};

class JsonFieldWriter final : public FieldVisitor {
public:
    JsonFieldWriter(nlohmann::json& out, RefCodec& codec, bool includeState);

    void Visit(std::string_view name, bool& v, FieldKind k) override { Put(name, v, k); }
    void Visit(std::string_view name, int& v, FieldKind k) override { Put(name, v, k); }
    void Visit(std::string_view name, std::int64_t& v, FieldKind k) override { Put(name, v, k); }
    void Visit(std::string_view name, float& v, FieldKind k) override;
    void Visit(std::string_view name, double& v, FieldKind k) override;
    void Visit(std::string_view name, std::string& v, FieldKind k) override { Put(name, v, k); }
    void Visit(std::string_view name, Vec2& v, FieldKind k) override;
    void Visit(std::string_view name, Vec3& v, FieldKind k) override;
    void Visit(std::string_view name, Quat& v, FieldKind k) override;
    void Visit(std::string_view name, Color& v, FieldKind k) override;
    void VisitEnum(std::string_view name, int& v, std::span<const char* const> names, FieldKind k) override;
    void VisitRef(std::string_view name, RefBase& ref, const ComponentType* type, FieldKind k) override;
    void VisitAsset(std::string_view name, AssetRefBase& ref, const AssetType& type, FieldKind k) override;
    void VisitRecord(std::string_view name, void* record, void (*fields)(void*, FieldVisitor&),
                     FieldKind k) override;
    void VisitList(std::string_view name, ListAdapter& list, FieldKind k) override;

private:
    bool Skip(FieldKind k) const { return k == FieldKind::State && !includeState_; }
    void Put(std::string_view name, nlohmann::json value, FieldKind k);
    std::vector<nlohmann::json*> stack_;
    RefCodec& codec_;
    bool includeState_;
};

class JsonFieldReader final : public FieldVisitor {
public:
    // `path` names the value in error messages: "scenes/level.json: /objects/3/components/0".
    // `notAField` is a key of the object that belongs to its container (a component's "type"):
    // no field reads it and it is no unknown field either.
    JsonFieldReader(const JsonValue& in, RefCodec& codec, std::string path, std::string_view notAField = {});
    // The same with the path written only for a message (a file's objects are many, its errors few).
    using PathText = std::function<std::string()>;
    JsonFieldReader(const JsonValue& in, RefCodec& codec, PathText path, std::string_view notAField = {});

    // Reads `fields` from the object; fails on unknown keys and run-time state keys.
    static bool Read(const JsonValue& in, RefCodec& codec, const std::string& path,
                     const std::function<void(FieldVisitor&)>& fields, std::string& error,
                     std::string_view notAField = {});
    static bool Read(const JsonValue& in, RefCodec& codec, const PathText& path,
                     const std::function<void(FieldVisitor&)>& fields, std::string& error,
                     std::string_view notAField = {});
    static bool Read(const nlohmann::json& in, RefCodec& codec, const std::string& path,
                     const std::function<void(FieldVisitor&)>& fields, std::string& error);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    void Finish();  // checks the top-level object for keys no field claimed

    void Visit(std::string_view name, bool& v, FieldKind k) override;
    void Visit(std::string_view name, int& v, FieldKind k) override;
    void Visit(std::string_view name, std::int64_t& v, FieldKind k) override;
    void Visit(std::string_view name, float& v, FieldKind k) override;
    void Visit(std::string_view name, double& v, FieldKind k) override;
    void Visit(std::string_view name, std::string& v, FieldKind k) override;
    void Visit(std::string_view name, Vec2& v, FieldKind k) override;
    void Visit(std::string_view name, Vec3& v, FieldKind k) override;
    void Visit(std::string_view name, Quat& v, FieldKind k) override;
    void Visit(std::string_view name, Color& v, FieldKind k) override;
    void VisitEnum(std::string_view name, int& v, std::span<const char* const> names, FieldKind k) override;
    void VisitRef(std::string_view name, RefBase& ref, const ComponentType* type, FieldKind k) override;
    void VisitAsset(std::string_view name, AssetRefBase& ref, const AssetType& type, FieldKind k) override;
    void VisitRecord(std::string_view name, void* record, void (*fields)(void*, FieldVisitor&),
                     FieldKind k) override;
    void VisitList(std::string_view name, ListAdapter& list, FieldKind k) override;

private:
    // One object or list element being read. Its path is built only for an error message: the
    // names and indices of the frames down to it.
    static constexpr std::size_t kNoIndex = ~std::size_t{0};
    struct Frame {
        const JsonValue* node;
        std::string_view name;  // the field holding this record or list; alive while it is read
        std::size_t index;      // the list element's index, or kNoIndex
        std::size_t claimed;    // where the flags of the node's members begin in claimed_
    };
    void Push(const JsonValue* node, std::string_view name, std::size_t index);
    void Pop();
    // The JSON value for `name` in the current frame (the frame's node itself when name is
    // empty, as for list elements); nullptr when absent or skipped.
    const JsonValue* Find(std::string_view name, FieldKind k);
    std::string Here(std::string_view name) const;  // the path of `name` in the current frame
    bool Fail(const std::string& path, const std::string& expected, const JsonValue* got = nullptr);
    // False (and failed) when a number of `value`, or of the array it is, is beyond a float.
    bool FloatsFit(std::string_view name, const JsonValue& value);
    void CheckUnclaimed(const Frame& f);
    std::vector<Frame> stack_;
    std::vector<bool> claimed_;  // per member of each object being read: a field has read it
    RefCodec& codec_;
    PathText base_;
    std::string_view notAField_;
    std::string error_;
};

}  // namespace engine
