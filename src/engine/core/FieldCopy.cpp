/*
 * Flattens an object's serialized fields into one sequence of tagged values, then replays that
 * sequence into a second object. Capture appends to the shared vector as the original's
 * description calls it; Apply walks the same vector with a cursor, and each serialized field must
 * find its own kind and name signature there. Nesting is kept in the sequence itself, as record
 * start and end markers and as list counts. The first mismatch is final: later visits leave their
 * fields alone, and Finish, called after the last visit, reports it or finds values left over.
 */
#include "engine/core/FieldCopy.h"

#include <cstring>

#include "engine/core/Asset.h"

namespace engine {

namespace {
// Both passes filter with this one test, so a state field takes no slot in the sequence and cannot
// shift the fields after it.
constexpr bool Copied(FieldKind k) {
    return k == FieldKind::Serialized;
}

// A field name's signature: its length and its first and last four characters, which tells
// neighbouring fields apart ("header_1", "header_2") without walking every name twice.
std::uint64_t NameHash(std::string_view name) {
    const std::size_t n = name.size();
    if (n < 4) {
        // Short names fit whole: the length starts in the low byte and each character pushes it
        // up, so "ab" gives 0x026162. Starting from the length also keeps an empty name, which
        // gives 0, apart from one made of zero bytes.
        std::uint64_t h = n;
        for (char c : name) h = (h << 8) | static_cast<unsigned char>(c);
        return h;
    }
    // From four characters up both copies stay inside the name; for lengths four to seven they
    // overlap, which does no harm.
    std::uint32_t head = 0, tail = 0;
    std::memcpy(&head, name.data(), sizeof head);
    std::memcpy(&tail, name.data() + n - sizeof tail, sizeof tail);
    return ((std::uint64_t{head} << 32) | tail) ^ (n * 0x9E3779B97F4A7C15ull);
}

}  // namespace

// ---- reading the original ----

FieldCopy::Value& FieldCopy::Capture::Push(Kind kind, std::string_view name) {
    // The reference is good only until the next Push, which may move the vector's storage, so
    // callers fill the value in at once.
    Value& v = out_.emplace_back();
    v.kind = kind;
    v.name = NameHash(name);
    return v;
}

void FieldCopy::Capture::Visit(std::string_view name, bool& v, FieldKind k) {
    if (Copied(k)) Push(Kind::Bool, name).b = v;
}
void FieldCopy::Capture::Visit(std::string_view name, int& v, FieldKind k) {
    if (Copied(k)) Push(Kind::Int, name).i = v;
}
void FieldCopy::Capture::Visit(std::string_view name, std::int64_t& v, FieldKind k) {
    if (Copied(k)) Push(Kind::Int64, name).l = v;
}
void FieldCopy::Capture::Visit(std::string_view name, float& v, FieldKind k) {
    if (Copied(k)) Push(Kind::Float, name).f = v;
}
void FieldCopy::Capture::Visit(std::string_view name, double& v, FieldKind k) {
    if (Copied(k)) Push(Kind::Double, name).d = v;
}
void FieldCopy::Capture::Visit(std::string_view name, std::string& v, FieldKind k) {
    if (Copied(k)) Push(Kind::String, name).text = v;
}
void FieldCopy::Capture::Visit(std::string_view name, Vec2& v, FieldKind k) {
    if (!Copied(k)) return;
    Value& out = Push(Kind::Vec2, name);
    out.xyzw[0] = v.x;
    out.xyzw[1] = v.y;
}
void FieldCopy::Capture::Visit(std::string_view name, Vec3& v, FieldKind k) {
    if (!Copied(k)) return;
    Value& out = Push(Kind::Vec3, name);
    out.xyzw[0] = v.x;
    out.xyzw[1] = v.y;
    out.xyzw[2] = v.z;
}
void FieldCopy::Capture::Visit(std::string_view name, Quat& v, FieldKind k) {
    if (!Copied(k)) return;
    Value& out = Push(Kind::Quat, name);
    out.xyzw[0] = v.x;
    out.xyzw[1] = v.y;
    out.xyzw[2] = v.z;
    out.xyzw[3] = v.w;
}
void FieldCopy::Capture::Visit(std::string_view name, Color& v, FieldKind k) {
    if (!Copied(k)) return;
    Value& out = Push(Kind::Color, name);
    out.xyzw[0] = v.r;
    out.xyzw[1] = v.g;
    out.xyzw[2] = v.b;
    out.xyzw[3] = v.a;
}
void FieldCopy::Capture::VisitEnum(std::string_view name, int& v, std::span<const char* const>, FieldKind k) {
    if (Copied(k)) Push(Kind::Enum, name).i = v;
}
void FieldCopy::Capture::VisitRef(std::string_view name, RefBase& ref, const ComponentType*, FieldKind k) {
    if (Copied(k)) Push(Kind::Ref, name).target = ref.GetObject();  // a stale one copies as empty
}
void FieldCopy::Capture::VisitAsset(std::string_view name, AssetRefBase& ref, const AssetType&, FieldKind k) {
    if (Copied(k)) Push(Kind::Asset, name).asset = ref.GetAsset();
}
void FieldCopy::Capture::VisitRecord(std::string_view name, void* record,
                                     void (*fields)(void*, FieldVisitor&), FieldKind k) {
    if (!Copied(k)) return;
    Push(Kind::Record, name);
    // The record's fields follow its marker directly, and the end marker lets Apply notice a
    // record that describes fewer fields than the original did.
    fields(record, *this);
    Push(Kind::RecordEnd, {});
}
void FieldCopy::Capture::VisitList(std::string_view name, ListAdapter& list, FieldKind k) {
    if (!Copied(k)) return;
    const std::size_t n = list.Size();
    Push(Kind::List, name).count = n;
    // The list has already passed the filter, so its elements are visited as serialized. The count
    // is read once, so the number stored and the number of elements visited agree.
    for (std::size_t i = 0; i < n; ++i) list.VisitElement(i, *this, FieldKind::Serialized);
}

// ---- writing the copy ----

FieldCopy::Value* FieldCopy::Apply::Take(std::string_view name, Kind kind, FieldKind k) {
    // A null result means "leave the field alone", either because it is state or because the copy
    // has already failed. The cursor moves only on a match, so each captured value is handed out
    // at most once.
    if (!Copied(k) || failed_) return nullptr;
    if (next_ < in_.size() && in_[next_].kind == kind && in_[next_].name == NameHash(name))
        return &in_[next_++];
    failed_ = true;
    std::string path;
    // A list adds two steps, its name and then the index, so a mismatch on "size" in element 2 of
    // "items" reads "/items/2/size". Nameless steps add nothing.
    for (const auto& [step, index] : where_)
        if (index != kNoIndex)
            path += "/" + std::to_string(index);
        else if (!step.empty())
            path += "/" + std::string(step);
    if (!name.empty()) path += "/" + std::string(name);
    error_ = (path.empty() ? std::string("/") : path) +
             ": the copy's field description does not match the original's (a description that "
             "depends on the values it describes cannot be copied)";
    return nullptr;
}

bool FieldCopy::Apply::Finish(std::string& error) {
    // Take sees only fields the copy asks for, so values beyond its last field have to be caught
    // here. On success `error` is left untouched.
    if (!failed_ && next_ != in_.size()) {
        failed_ = true;
        error_ = "/: the original describes more fields than the copy";
    }
    if (failed_) error = error_;
    return !failed_;
}

void FieldCopy::Apply::Visit(std::string_view name, bool& v, FieldKind k) {
    if (Value* in = Take(name, Kind::Bool, k)) v = in->b;
}
void FieldCopy::Apply::Visit(std::string_view name, int& v, FieldKind k) {
    if (Value* in = Take(name, Kind::Int, k)) v = in->i;
}
void FieldCopy::Apply::Visit(std::string_view name, std::int64_t& v, FieldKind k) {
    if (Value* in = Take(name, Kind::Int64, k)) v = in->l;
}
void FieldCopy::Apply::Visit(std::string_view name, float& v, FieldKind k) {
    if (Value* in = Take(name, Kind::Float, k)) v = in->f;
}
void FieldCopy::Apply::Visit(std::string_view name, double& v, FieldKind k) {
    if (Value* in = Take(name, Kind::Double, k)) v = in->d;
}
void FieldCopy::Apply::Visit(std::string_view name, std::string& v, FieldKind k) {
    // Moving is fine because the captured text is scratch: it is taken once, and the vector is
    // cleared before the next copy.
    if (Value* in = Take(name, Kind::String, k)) v = std::move(in->text);
}
void FieldCopy::Apply::Visit(std::string_view name, Vec2& v, FieldKind k) {
    if (Value* in = Take(name, Kind::Vec2, k)) v = {in->xyzw[0], in->xyzw[1]};
}
void FieldCopy::Apply::Visit(std::string_view name, Vec3& v, FieldKind k) {
    if (Value* in = Take(name, Kind::Vec3, k)) v = {in->xyzw[0], in->xyzw[1], in->xyzw[2]};
}
void FieldCopy::Apply::Visit(std::string_view name, Quat& v, FieldKind k) {
    if (Value* in = Take(name, Kind::Quat, k)) v = Quat(in->xyzw[0], in->xyzw[1], in->xyzw[2], in->xyzw[3]);
}
void FieldCopy::Apply::Visit(std::string_view name, Color& v, FieldKind k) {
    if (Value* in = Take(name, Kind::Color, k)) v = {in->xyzw[0], in->xyzw[1], in->xyzw[2], in->xyzw[3]};
}
void FieldCopy::Apply::VisitEnum(std::string_view name, int& v, std::span<const char* const>, FieldKind k) {
    if (Value* in = Take(name, Kind::Enum, k)) v = in->i;
}
void FieldCopy::Apply::VisitRef(std::string_view name, RefBase& ref, const ComponentType*, FieldKind k) {
    Value* in = Take(name, Kind::Ref, k);
    if (in == nullptr) return;
    // A null target skips the lookup and is written back as null. A target without an entry in the
    // map is kept as it is.
    auto it = in->target != nullptr ? remap_.find(in->target) : remap_.end();
    ref.SetObject(it != remap_.end() ? it->second : in->target);
}
void FieldCopy::Apply::VisitAsset(std::string_view name, AssetRefBase& ref, const AssetType&, FieldKind k) {
    if (Value* in = Take(name, Kind::Asset, k)) ref.SetAsset(std::move(in->asset));
}
void FieldCopy::Apply::VisitRecord(std::string_view name, void* record, void (*fields)(void*, FieldVisitor&),
                                   FieldKind k) {
    if (Take(name, Kind::Record, k) == nullptr) return;
    where_.emplace_back(name, kNoIndex);
    fields(record, *this);
    // Taken while the record is still in where_, so that surplus fields in the original's record
    // are reported under the record's path.
    Take("", Kind::RecordEnd, FieldKind::Serialized);
    where_.pop_back();
}
void FieldCopy::Apply::VisitList(std::string_view name, ListAdapter& list, FieldKind k) {
    Value* in = Take(name, Kind::List, k);
    if (in == nullptr) return;
    const std::size_t n = in->count;
    // The elements must exist before they are visited. A mismatch inside one ends the loop, while
    // where_ is still popped as often as it was pushed.
    list.Resize(n);
    where_.emplace_back(name, kNoIndex);
    for (std::size_t i = 0; i < n && !failed_; ++i) {
        where_.emplace_back("", i);
        list.VisitElement(i, *this, FieldKind::Serialized);
        where_.pop_back();
    }
    where_.pop_back();
}

}  // namespace engine
