#pragma once
// The one description of a class's fields.
//
// Every component (and every plain record or asset it holds) describes its fields once:
//
//     void Fields(FieldVisitor& v) override {
//         Base::Fields(v);
//         Field(v, "agentSpeed", agentSpeed);
//         Field(v, "levels", levels);            // std::vector<Ref<GameObject>>
//         State(v, "gameState", gameState);      // run-time state: dumped, never loaded
//     }
//
// Visitors built on this one description load scenes, clone live objects (references inside
// the copy are remapped to the copy) and write the --dump-scene inspector.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class ComponentType;
class GameObject;
class Asset;
struct AssetType;

enum class FieldKind : std::uint8_t { Serialized, State };

// A type-erased list, so visitors can walk std::vector<T> of any field type.
class ListAdapter {
public:
    virtual ~ListAdapter() = default;
    virtual std::size_t Size() const = 0;
    virtual void Resize(std::size_t n) = 0;
    virtual void VisitElement(std::size_t i, class FieldVisitor& v, FieldKind kind) = 0;
};

// Untyped holder of an asset reference; AssetRef<T> is the typed form.
class AssetRefBase {
public:
    const std::shared_ptr<Asset>& GetAsset() const { return asset_; }
    void SetAsset(std::shared_ptr<Asset> a) { asset_ = std::move(a); }

private:
    std::shared_ptr<Asset> asset_;
};

template <class T>
class AssetRef : public AssetRefBase {
public:
    T* get() const { return static_cast<T*>(GetAsset().get()); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return GetAsset() != nullptr; }
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Visit(std::string_view name, bool& v, FieldKind k) = 0;
    virtual void Visit(std::string_view name, int& v, FieldKind k) = 0;
    virtual void Visit(std::string_view name, std::int64_t& v, FieldKind k) = 0;
    virtual void Visit(std::string_view name, float& v, FieldKind k) = 0;
    virtual void Visit(std::string_view name, double& v, FieldKind k) = 0;
    virtual void Visit(std::string_view name, std::string& v, FieldKind k) = 0;
    virtual void Visit(std::string_view name, Vec2& v, FieldKind k) = 0;
    virtual void Visit(std::string_view name, Vec3& v, FieldKind k) = 0;
    virtual void Visit(std::string_view name, Quat& v, FieldKind k) = 0;
    virtual void Visit(std::string_view name, Color& v, FieldKind k) = 0;
    // An enum stored as its index into `names`.
    virtual void VisitEnum(std::string_view name, int& v, std::span<const char* const> names, FieldKind k) = 0;
    // `type` is the component class the reference must hold; nullptr means a GameObject.
    virtual void VisitRef(std::string_view name, RefBase& ref, const ComponentType* type, FieldKind k) = 0;
    virtual void VisitAsset(std::string_view name, AssetRefBase& ref, const AssetType& type, FieldKind k) = 0;
    // A nested plain record: `visitFields` walks its own fields with this visitor.
    virtual void VisitRecord(std::string_view name, void* record, void (*visitFields)(void*, FieldVisitor&),
                             FieldKind k) = 0;
    virtual void VisitList(std::string_view name, ListAdapter& list, FieldKind k) = 0;
};

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<AssetRef<T>> : std::true_type {};
template <class T>
concept Record = requires(T& t, FieldVisitor& v) { t.Fields(v); };
}  // namespace detail

template <class T>
void Field(FieldVisitor& v, std::string_view name, T& value, FieldKind kind = FieldKind::Serialized);

template <class T>
void State(FieldVisitor& v, std::string_view name, T& value) {
    Field(v, name, value, FieldKind::State);
}

template <class T>
class VectorAdapter final : public ListAdapter {
public:
    explicit VectorAdapter(std::vector<T>& vec) : vec_(vec) {}
    std::size_t Size() const override { return vec_.size(); }
    void Resize(std::size_t n) override { vec_.resize(n); }
    void VisitElement(std::size_t i, FieldVisitor& v, FieldKind kind) override {
        if constexpr (std::is_same_v<T, bool>) {
            bool b = vec_[i];
            Field(v, "", b, kind);
            vec_[i] = b;
        } else {
            Field(v, "", vec_[i], kind);
        }
    }

private:
    std::vector<T>& vec_;
};

template <class T>
const ComponentType* StaticTypeOf() {
    if constexpr (std::is_same_v<T, GameObject>) return nullptr;
    else return &T::StaticType();
}

template <class T>
void Field(FieldVisitor& v, std::string_view name, T& value, FieldKind kind) {
    if constexpr (std::is_enum_v<T>) {
        auto names = EnumNames(static_cast<T*>(nullptr));  // found by ADL next to the enum
        int i = static_cast<int>(value);
        v.VisitEnum(name, i, names, kind);
        value = static_cast<T>(i);
    } else if constexpr (detail::IsRef<T>::value) {
        using Target = std::remove_cvref_t<decltype(*value.get())>;
        v.VisitRef(name, value, StaticTypeOf<Target>(), kind);
    } else if constexpr (detail::IsAssetRef<T>::value) {
        using Target = std::remove_cvref_t<decltype(*value.get())>;
        v.VisitAsset(name, value, Target::StaticAssetType(), kind);
    } else if constexpr (detail::IsVector<T>::value) {
        VectorAdapter<typename T::value_type> adapter(value);
        v.VisitList(name, adapter, kind);
    } else if constexpr (detail::Record<T>) {
        v.VisitRecord(name, &value, [](void* r, FieldVisitor& fv) { static_cast<T*>(r)->Fields(fv); }, kind);
    } else {
        v.Visit(name, value, kind);
    }
}

}  // namespace engine
