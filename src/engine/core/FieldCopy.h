#pragma once
// Copying through the field description: what a clone of a live object or a template needs.
// The original's serialized fields are read in the order its description visits them, then
// written into the copy as the same description visits the copy's fields; run-time state is
// left at the copy's own defaults. References to objects the caller maps (the copied tree)
// are redirected to their copies; all others, and assets, are shared with the original.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Fields.h"

namespace engine {

class FieldCopy {
public:
    // `remap`: original → copy, for references that must point into the copy. Kept by reference.
    explicit FieldCopy(const std::unordered_map<const Object*, Object*>& remap) : remap_(remap) {}

    // Copies the fields of `from` into `to`, two objects of one class (components, records,
    // assets). False, with `error` naming the field, when the two descriptions differ (a
    // description that depends on the values it describes); `to` then keeps what it had
    // from that field on.
    template <class T>
    bool Copy(T& from, T& to, std::string& error) {
        Capture capture(values_);
        values_.clear();
        from.Fields(capture);
        Apply apply(values_, remap_);
        to.Fields(apply);
        return apply.Finish(error);
    }

private:
    enum class Kind : std::uint8_t {
        Bool,
        Int,
        Int64,
        Float,
        Double,
        String,
        Vec2,
        Vec3,
        Quat,
        Color,
        Enum,
        Ref,
        Asset,
        List,  // `count` elements follow
        Record,
        RecordEnd,
    };
    // One field's value, copied out of the original: descriptions may hand visitors a temporary
    // (enums, std::vector<bool> elements), so pointers into the original would not do.
    struct Value {
        Kind kind;
        // A signature of the field's name: enough to notice two descriptions going apart, and
        // safe whatever the name's storage.
        std::uint64_t name;
        union {
            bool b;
            int i;
            std::int64_t l;
            float f;
            double d;
            float xyzw[4];
            const Object* target;
            std::size_t count;
        };
        std::string text;
        std::shared_ptr<Asset> asset;
    };

    class Capture final : public FieldVisitor {
    public:
        explicit Capture(std::vector<Value>& out) : out_(out) {}
        void Visit(std::string_view, bool& v, FieldKind k) override;
        void Visit(std::string_view, int& v, FieldKind k) override;
        void Visit(std::string_view, std::int64_t& v, FieldKind k) override;
        void Visit(std::string_view, float& v, FieldKind k) override;
        void Visit(std::string_view, double& v, FieldKind k) override;
        void Visit(std::string_view, std::string& v, FieldKind k) override;
        void Visit(std::string_view, Vec2& v, FieldKind k) override;
        void Visit(std::string_view, Vec3& v, FieldKind k) override;
        void Visit(std::string_view, Quat& v, FieldKind k) override;
        void Visit(std::string_view, Color& v, FieldKind k) override;
        void VisitEnum(std::string_view, int& v, std::span<const char* const>, FieldKind k) override;
        void VisitRef(std::string_view, RefBase& ref, const ComponentType*, FieldKind k) override;
        void VisitAsset(std::string_view, AssetRefBase& ref, const AssetType&, FieldKind k) override;
        void VisitRecord(std::string_view, void* record, void (*fields)(void*, FieldVisitor&),
                         FieldKind k) override;
        void VisitList(std::string_view, ListAdapter& list, FieldKind k) override;

    private:
        Value& Push(Kind kind, std::string_view name);
        std::vector<Value>& out_;
    };

    class Apply final : public FieldVisitor {
    public:
        Apply(std::vector<Value>& in, const std::unordered_map<const Object*, Object*>& remap)
            : in_(in), remap_(remap) {}
        bool Finish(std::string& error);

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
        void VisitEnum(std::string_view name, int& v, std::span<const char* const>, FieldKind k) override;
        void VisitRef(std::string_view name, RefBase& ref, const ComponentType*, FieldKind k) override;
        void VisitAsset(std::string_view name, AssetRefBase& ref, const AssetType&, FieldKind k) override;
        void VisitRecord(std::string_view name, void* record, void (*fields)(void*, FieldVisitor&),
                         FieldKind k) override;
        void VisitList(std::string_view name, ListAdapter& list, FieldKind k) override;

    private:
        // The next captured value when it is of `kind`; nullptr (and the copy stops) otherwise.
        Value* Take(std::string_view name, Kind kind, FieldKind k);
        std::vector<Value>& in_;
        const std::unordered_map<const Object*, Object*>& remap_;
        std::size_t next_ = 0;
        bool failed_ = false;
        // Where the copy is, for the error message only: the names of the records and lists it
        // is in, and for list elements their index.
        static constexpr std::size_t kNoIndex = ~std::size_t{0};
        std::vector<std::pair<std::string_view, std::size_t>> where_;
        std::string error_;
    };

    const std::unordered_map<const Object*, Object*>& remap_;
    std::vector<Value> values_;  // reused from one copy to the next
};

}  // namespace engine
