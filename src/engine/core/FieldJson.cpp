/*
 * Writes described fields to JSON and reads them back, both through the field visitor interface.
 * The writer keeps a stack of open containers and puts each value into the top one; the reader
 * keeps a matching stack of JSON nodes and looks fields up in its top frame. The reader also marks
 * the members it has looked up, so that a member no field asked for becomes an error. Its first
 * failure is kept and stops further reading, but fields read before it keep their new values.
 * References and assets pass through the RefCodec, which decides their JSON form.
 */
#include "engine/core/FieldJson.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Asset.h"
#include "engine/core/ComponentType.h"

namespace engine {

using nlohmann::json;

// Scans the raw text without parsing it, so it can run before a recursive parser does. With a
// limit of 2, "[[1]]" passes, while a third open bracket returns true at once. It does not check
// that the text is valid JSON or that brackets match in type.
bool JsonNestingExceeds(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// An asset is stored by its name alone, and an empty reference as null.
json RefCodec::EncodeAsset(const Asset* asset) { return asset != nullptr ? json(asset->name()) : json(nullptr); }

// This base version accepts only null, which empties the reference. The error text is worded to
// follow "expected", because VisitAsset hands it to Fail.
bool RefCodec::DecodeAsset(const JsonValue& value, const AssetType& type, std::shared_ptr<Asset>& out,
                           std::string& error) {
    if (value.IsNull()) {
        out.reset();
        return true;
    }
    error = "a " + type.name + " asset, but this file kind cannot load assets";
    return false;
}

// ---- writer ----

JsonFieldWriter::JsonFieldWriter(json& out, RefCodec& codec, bool includeState)
    : codec_(codec), includeState_(includeState) {
    // An existing object or array is kept, so fields are added to what it already holds; anything
    // else is replaced by an empty object. The stack keeps a pointer to `out`, which must
    // therefore outlive the writer.
    if (!out.is_object() && !out.is_array()) out = json::object();
    stack_.push_back(&out);
}

void JsonFieldWriter::Put(std::string_view name, json value, FieldKind k) {
    if (Skip(k)) return;
    json& top = *stack_.back();
    // A nameless value in an array is a list element and is appended, so the order of visits is
    // the order in the file. A named value replaces a member of the same name.
    if (name.empty() && top.is_array()) top.push_back(std::move(value));
    else top[std::string(name)] = std::move(value);
}

// Infinities become the largest float with their sign, a value the reader's range check lets back
// in. NaN is neither above nor below zero, so it falls through to null.
static json FloatJson(double v) {
    // JSON has no infinities; the idle-timer marker is the largest finite float anyway.
    if (!std::isfinite(v)) return v > 0 ? json(3.4028235e38) : v < 0 ? json(-3.4028235e38) : json(nullptr);
    return json(v);
}

void JsonFieldWriter::Visit(std::string_view name, float& v, FieldKind k) { Put(name, FloatJson(v), k); }
void JsonFieldWriter::Visit(std::string_view name, double& v, FieldKind k) { Put(name, FloatJson(v), k); }
void JsonFieldWriter::Visit(std::string_view name, Vec2& v, FieldKind k) { Put(name, json::array({v.x, v.y}), k); }
void JsonFieldWriter::Visit(std::string_view name, Vec3& v, FieldKind k) {
    Put(name, json::array({v.x, v.y, v.z}), k);
}
// Four numbers, because the reader takes three as Euler angles.
void JsonFieldWriter::Visit(std::string_view name, Quat& v, FieldKind k) {
    Put(name, json::array({v.x, v.y, v.z, v.w}), k);
}
void JsonFieldWriter::Visit(std::string_view name, Color& v, FieldKind k) { Put(name, v.ToHex(), k); }

void JsonFieldWriter::VisitEnum(std::string_view name, int& v, std::span<const char* const> names, FieldKind k) {
    // With the names "Low" and "High", 1 is written as "High"; an index outside the names, such as
    // 5, is written as the number itself.
    if (v >= 0 && static_cast<std::size_t>(v) < names.size()) Put(name, names[static_cast<std::size_t>(v)], k);
    else Put(name, v, k);
}

void JsonFieldWriter::VisitRef(std::string_view name, RefBase& ref, const ComponentType*, FieldKind k) {
    // Put would skip the field as well, but only after the codec had been asked to encode it.
    if (Skip(k)) return;
    Put(name, codec_.EncodeRef(ref.GetObject()), k);
}

void JsonFieldWriter::VisitAsset(std::string_view name, AssetRefBase& ref, const AssetType&, FieldKind k) {
    if (Skip(k)) return;
    Put(name, codec_.EncodeAsset(ref.GetAsset().get()), k);
}

void JsonFieldWriter::VisitRecord(std::string_view name, void* record, void (*fields)(void*, FieldVisitor&),
                                  FieldKind k) {
    if (Skip(k)) return;
    // The object is built in a local and moved into its parent when complete, so the stack never
    // points into a container that may still grow. The pointer must be popped before the move.
    json obj = json::object();
    stack_.push_back(&obj);
    // Fields of a state record are all state.
    bool saved = includeState_;
    fields(record, *this);
    includeState_ = saved;
    stack_.pop_back();
    Put(name, std::move(obj), k);
}

void JsonFieldWriter::VisitList(std::string_view name, ListAdapter& list, FieldKind k) {
    if (Skip(k)) return;
    json arr = json::array();
    stack_.push_back(&arr);
    // Elements are visited as serialized whatever kind the list has, and land in `arr` because it
    // is on top of the stack.
    for (std::size_t i = 0; i < list.Size(); ++i) list.VisitElement(i, *this, FieldKind::Serialized);
    stack_.pop_back();
    Put(name, std::move(arr), k);
}

// ---- reader ----

JsonFieldReader::JsonFieldReader(const JsonValue& in, RefCodec& codec, std::string path,
                                 std::string_view notAField)
    : JsonFieldReader(in, codec, PathText([path = std::move(path)] { return path; }), notAField) {}

JsonFieldReader::JsonFieldReader(const JsonValue& in, RefCodec& codec, PathText path,
                                 std::string_view notAField)
    : codec_(codec), base_(std::move(path)), notAField_(notAField) {
    // The root frame is pushed even when `in` is not an object, so the stack is never empty during
    // a visit; the failure recorded next keeps fields from being read.
    Push(&in, {}, kNoIndex);
    if (!in.IsObject()) Fail(base_(), "an object of fields", &in);
}

bool JsonFieldReader::Read(const JsonValue& in, RefCodec& codec, const std::string& path,
                           const std::function<void(FieldVisitor&)>& fields, std::string& error,
                           std::string_view notAField) {
    // Capturing by reference is enough here, since the reader lives only for this call. The path's
    // text is asked for only when an error is built.
    return Read(in, codec, PathText([&path] { return path; }), fields, error, notAField);
}

bool JsonFieldReader::Read(const JsonValue& in, RefCodec& codec, const PathText& path,
                           const std::function<void(FieldVisitor&)>& fields, std::string& error,
                           std::string_view notAField) {
    JsonFieldReader reader(in, codec, path, notAField);
    if (reader.ok()) fields(reader);
    // Unknown members can be told only once every field has had its chance to claim one, so this
    // comes after `fields`. `error` is overwritten on success too.
    if (reader.ok()) reader.Finish();
    error = reader.error();
    return reader.ok();
}

bool JsonFieldReader::Read(const json& in, RefCodec& codec, const std::string& path,
                           const std::function<void(FieldVisitor&)>& fields, std::string& error) {
    // The reader's frames point into this document, so it has to stay alive until Read returns.
    JsonDocument doc = JsonDocument::FromJson(in);
    return Read(doc.Root(), codec, path, fields, error);
}

// All frames share one flat vector of flags, and each remembers where its own begin. A root with 3
// members uses flags 0 to 2, so a nested object of 2 starts at 3 and uses 3 and 4. Nodes that are
// not objects add none.
void JsonFieldReader::Push(const JsonValue* node, std::string_view name, std::size_t index) {
    stack_.push_back({node, name, index, claimed_.size()});
    claimed_.resize(claimed_.size() + (node->IsObject() ? node->Size() : 0), false);
}

void JsonFieldReader::Pop() {
    // Shrinking back to the frame's start drops just its own flags, which holds only because
    // frames are popped in reverse order.
    claimed_.resize(stack_.back().claimed);
    stack_.pop_back();
}

static std::string Describe(const JsonValue* v) {
    if (v == nullptr) return "nothing";
    switch (v->GetType()) {
        case JsonValue::Type::Null:
            return "null";
        case JsonValue::Type::Boolean:
            return "a bool";
        case JsonValue::Type::Integer:
        case JsonValue::Type::Unsigned:
            return "an integer";
        case JsonValue::Type::Float:
            return "a number";
        case JsonValue::Type::String:
            return "the string " + v->Dump();
        case JsonValue::Type::Array:
            return "an array";
        case JsonValue::Type::Object:
            return "an object";
    }
    return "a value";
}

// Keeps the first error only, since later ones may just follow from it. It returns false so that a
// caller can pass the result straight on.
bool JsonFieldReader::Fail(const std::string& path, const std::string& expected, const JsonValue* got) {
    if (error_.empty())
        error_ = path + ": expected " + expected + (got != nullptr ? ", got " + Describe(got) : "");
    return false;
}

// Builds the path from the open frames. A list element's frame carries both the list's name and
// the index, so field "x" in element 2 of "points" ends in "/points/2/x".
std::string JsonFieldReader::Here(std::string_view name) const {
    std::string path = base_();
    for (const Frame& f : stack_) {
        if (!f.name.empty()) path += "/" + std::string(f.name);
        if (f.index != kNoIndex) path += "/" + std::to_string(f.index);
    }
    if (!name.empty()) path += "/" + std::string(name);
    return path;
}

// Null tells the visitor to leave its field alone: the member is absent, or reading has failed.
// That is how fields missing from the JSON keep their defaults.
const JsonValue* JsonFieldReader::Find(std::string_view name, FieldKind k) {
    if (!ok()) return nullptr;
    Frame& f = stack_.back();
    // A nameless field is the current node itself, which is how a list element reads its value.
    if (name.empty()) return f.node;
    if (!f.node->IsObject()) return nullptr;
    if (stack_.size() == 1 && name == notAField_) return nullptr;
    const JsonValue* it = f.node->Find(name);
    if (it == nullptr) return nullptr;
    // The pointer's distance from the first member is its index: member 1 of a frame whose flags
    // start at 3 sets flag 4.
    claimed_[f.claimed + static_cast<std::size_t>(it - f.node->begin())] = true;
    if (k == FieldKind::State) {
        Fail(Here(name),
             "no value here (\"" + std::string(name) + "\" is run-time state, not a scene field)");
        return nullptr;
    }
    return it;
}

// Reports the first member no field claimed. It must run before the frame is popped, as it needs
// the frame's flags and path, and `f` must refer into the stack because the root is recognised by
// its address.
void JsonFieldReader::CheckUnclaimed(const Frame& f) {
    if (!ok() || !f.node->IsObject()) return;
    const bool top = &f == &stack_.front();
    for (std::size_t i = 0; i < f.node->Size(); ++i) {
        const JsonValue& member = (*f.node)[i];
        if (claimed_[f.claimed + i] || (top && !notAField_.empty() && member.Key() == notAField_)) continue;
        Fail(Here(member.Key()), "a known field (there is no field \"" + std::string(member.Key()) + "\")");
        return;
    }
}

void JsonFieldReader::Finish() {
    CheckUnclaimed(stack_.front());
}

void JsonFieldReader::Visit(std::string_view name, bool& v, FieldKind k) {
    if (const JsonValue* j = Find(name, k)) {
        if (j->IsBoolean())
            v = j->AsBoolean();
        else
            Fail(Here(name), "true or false", j);
    }
}

void JsonFieldReader::Visit(std::string_view name, int& v, FieldKind k) {
    // Starting from the current value lets an absent field pass the range check unchanged. A value
    // such as 3000000000 is a valid 64-bit integer and is refused only below.
    std::int64_t wide = v;
    Visit(name, wide, k);
    if (!ok()) return;
    if (wide < INT32_MIN || wide > INT32_MAX) {
        Fail(Here(name), "a 32-bit integer");
        return;
    }
    v = static_cast<int>(wide);
}

void JsonFieldReader::Visit(std::string_view name, std::int64_t& v, FieldKind k) {
    if (const JsonValue* j = Find(name, k)) {
        // A whole number written as a float is accepted, so 3.0 reads as 3 while 2.5 is refused.
        // The bound stays under 2^53, where doubles still hold each whole number exactly, and
        // keeps the cast in range.
        if (j->IsInteger())
            v = j->AsInteger();
        else if (j->IsFloat() && std::floor(j->AsDouble()) == j->AsDouble() &&
                 std::fabs(j->AsDouble()) < 9e15)
            v = static_cast<std::int64_t>(j->AsDouble());
        else
            Fail(Here(name), "an integer", j);
    }
}

// Beyond this a number does not round to a finite float (the largest float plus half its last
// step): such a field would load as infinity, so the file is refused instead.
constexpr double kFloatRangeEnd = 3.4028235677973366e38;

static bool FitsFloat(const JsonValue& number) {
    // The comparison is strict because a number exactly at the end rounds to infinity.
    // 3.4028235e38 still fits and rounds to the largest float; 3.5e38 does not.
    return std::fabs(number.AsDouble()) < kFloatRangeEnd;
}

// The first number of an array of numbers that does not fit a float, or nullptr.
static const JsonValue* FloatOutOfRange(const JsonValue& j) {
    // Looks at a single number or one level of an array. Anything that is not a number is passed
    // over here, so the caller's own check can complain about its type.
    if (j.IsNumber()) return FitsFloat(j) ? nullptr : &j;
    if (j.IsArray())
        for (const JsonValue& e : j)
            if (e.IsNumber() && !FitsFloat(e)) return &e;
    return nullptr;
}

bool JsonFieldReader::FloatsFit(std::string_view name, const JsonValue& value) {
    const JsonValue* bad = FloatOutOfRange(value);
    return bad == nullptr ||
           Fail(Here(name),
                "a number within a 32-bit float's range (up to 3.4028235e38 either way), not " + bad->Dump());
}

void JsonFieldReader::Visit(std::string_view name, float& v, FieldKind k) {
    if (const JsonValue* j = Find(name, k)) {
        if (!j->IsNumber())
            Fail(Here(name), "a number", j);
        else if (FloatsFit(name, *j))
            v = static_cast<float>(j->AsDouble());
    }
}

void JsonFieldReader::Visit(std::string_view name, double& v, FieldKind k) {
    if (const JsonValue* j = Find(name, k)) {
        if (j->IsNumber())
            v = j->AsDouble();
        else
            Fail(Here(name), "a number", j);
    }
}

void JsonFieldReader::Visit(std::string_view name, std::string& v, FieldKind k) {
    if (const JsonValue* j = Find(name, k)) {
        if (j->IsString())
            v = j->AsString();
        else
            Fail(Here(name), "a string", j);
    }
}

// The count must match exactly. `out` may be partly filled when this returns false, so callers use
// it only on success. AsFloat relies on FloatsFit having run first.
static bool Numbers(const JsonValue& j, std::size_t n, float* out) {
    if (!j.IsArray() || j.Size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!j[i].IsNumber()) return false;
        out[i] = j[i].AsFloat();
    }
    return true;
}

void JsonFieldReader::Visit(std::string_view name, Vec2& v, FieldKind k) {
    if (const JsonValue* j = Find(name, k)) {
        // The range is checked before the shape, so a number that is too large gets its own
        // message.
        if (!FloatsFit(name, *j)) return;
        float f[2];
        if (Numbers(*j, 2, f))
            v = {f[0], f[1]};
        else
            Fail(Here(name), "[x, y]", j);
    }
}

void JsonFieldReader::Visit(std::string_view name, Vec3& v, FieldKind k) {
    if (const JsonValue* j = Find(name, k)) {
        if (!FloatsFit(name, *j)) return;
        float f[3];
        if (Numbers(*j, 3, f))
            v = {f[0], f[1], f[2]};
        else
            Fail(Here(name), "[x, y, z]", j);
    }
}

void JsonFieldReader::Visit(std::string_view name, Quat& v, FieldKind k) {
    if (const JsonValue* j = Find(name, k)) {
        if (!FloatsFit(name, *j)) return;
        float f[4];
        // The count decides the meaning: [0, 90, 0] is read as angles, [0, 0, 0, 1] as a
        // quaternion. The latter is normalized, so a file need not hold a unit one.
        if (Numbers(*j, 3, f))
            v = Quat::Euler(f[0], f[1], f[2]);  // Euler angles in degrees
        else if (Numbers(*j, 4, f))
            v = Quat(f[0], f[1], f[2], f[3]).Normalized();
        else
            Fail(Here(name), "Euler angles [x, y, z] in degrees or a quaternion [x, y, z, w]", j);
    }
}

void JsonFieldReader::Visit(std::string_view name, Color& v, FieldKind k) {
    if (const JsonValue* j = Find(name, k)) {
        if (!FloatsFit(name, *j)) return;
        float f[4];
        // A string that is not a valid colour falls through: Numbers refuses whatever is not an
        // array, and the shared error below is reached. Three numbers get an alpha of 1.
        if (j->IsString() && Color::FromHex(std::string(j->AsString()), v)) return;
        if (Numbers(*j, 4, f))
            v = {f[0], f[1], f[2], f[3]};
        else if (Numbers(*j, 3, f))
            v = {f[0], f[1], f[2], 1};
        else
            Fail(Here(name), "a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]", j);
    }
}

void JsonFieldReader::VisitEnum(std::string_view name, int& v, std::span<const char* const> names,
                                FieldKind k) {
    if (const JsonValue* j = Find(name, k)) {
        // Names must match exactly, and the first match gives the value. Other JSON types and
        // unknown names both end in the error that lists the choices.
        if (j->IsString())
            for (std::size_t i = 0; i < names.size(); ++i)
                if (j->AsString() == names[i]) {
                    v = static_cast<int>(i);
                    return;
                }
        std::string choices;
        for (const char* n : names) choices += std::string(choices.empty() ? "" : ", ") + "\"" + n + "\"";
        Fail(Here(name), "one of " + choices, j);
    }
}

void JsonFieldReader::VisitRef(std::string_view name, RefBase& ref, const ComponentType* type, FieldKind k) {
    if (const JsonValue* j = Find(name, k)) {
        Object* target = nullptr;
        std::string why;
        // On failure the reference keeps its old target, and the codec's `why` becomes the
        // "expected" part of the message.
        if (codec_.DecodeRef(*j, type, target, why))
            ref.SetObject(target);
        else
            Fail(Here(name), why, j);
    }
}

void JsonFieldReader::VisitAsset(std::string_view name, AssetRefBase& ref, const AssetType& type,
                                 FieldKind k) {
    if (const JsonValue* j = Find(name, k)) {
        std::shared_ptr<Asset> asset;
        std::string why;
        if (codec_.DecodeAsset(*j, type, asset, why))
            ref.SetAsset(std::move(asset));
        else
            Fail(Here(name), why, j);
    }
}

void JsonFieldReader::VisitRecord(std::string_view name, void* record, void (*fields)(void*, FieldVisitor&),
                                  FieldKind k) {
    const JsonValue* j = Find(name, k);
    if (j == nullptr) return;
    if (!j->IsObject()) {
        Fail(Here(name), "an object", j);
        return;
    }
    Push(j, name, kNoIndex);
    fields(record, *this);
    // Each record checks its own members before its frame goes, so an unknown field is reported at
    // its nested path.
    CheckUnclaimed(stack_.back());
    Pop();
}

void JsonFieldReader::VisitList(std::string_view name, ListAdapter& list, FieldKind k) {
    const JsonValue* j = Find(name, k);
    if (j == nullptr) return;
    if (!j->IsArray()) {
        Fail(Here(name), "an array", j);
        return;
    }
    // The list takes the array's length, so an empty array empties it, while an absent member has
    // already returned and left it as it was.
    list.Resize(j->Size());
    for (std::size_t i = 0; i < j->Size() && ok(); ++i) {
        // This frame supplies the element's value and its index in error paths. A nameless record
        // inside pushes a second frame over the same node, and its members are claimed and checked
        // there.
        Push(&(*j)[i], name, i);
        list.VisitElement(i, *this, FieldKind::Serialized);
        Pop();
    }
}

}  // namespace engine
