// Field reflection. Components, assets and plain records list their authored fields in a
// `Reflect(FieldVisitor&)` member, in declaration order; visitors read them from content,
// copy and remap them when a template is instantiated, and dump them for tools.
//
//   void Reflect(eng::FieldVisitor& v) override {
//       v("speed", speed);              // numbers, bools, strings, vectors, colours
//       v("type", type);                // enums declared with ENG_ENUM
//       v("startPosition", startPos);   // Ref<GameObject> / Ref<SomeComponent>: objects in the same file
//       v("config", config);            // AssetRef<T>: assets by name
//       v("entries", entries);          // std::vector of any of these, or of records with Reflect()
//   }
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

class GameObject;
class Component;

// ---- enums -------------------------------------------------------------------------------
struct EnumInfo {
    const char* typeName;
    std::vector<std::string> names;  // index == value
    int Find(std::string_view n) const {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == n) return static_cast<int>(i);
        return -1;
    }
    const char* Name(int v) const { return v >= 0 && v < (int)names.size() ? names[v].c_str() : "?"; }
};

std::vector<std::string> SplitEnumNames(const char* list);
inline const char* EnumValueName(const EnumInfo& info, int v) {
    return info.Name(v);
}

// Declares `enum class Name { A, B, ... }` (values from 0 in order) plus its reflection info.
#define ENG_ENUM(Name, ...)                                                            \
    enum class Name { __VA_ARGS__ };                                                   \
    inline const ::eng::EnumInfo& EnumInfoOf(Name*) {                                  \
        static const ::eng::EnumInfo info{#Name, ::eng::SplitEnumNames(#__VA_ARGS__)}; \
        return info;                                                                   \
    }                                                                                  \
    inline const char* ToString(Name v) {                                              \
        return ::eng::EnumValueName(EnumInfoOf((Name*)nullptr), static_cast<int>(v));  \
    }

template <class T>
concept ReflectedEnum = std::is_enum_v<T> && requires(T* p) {
    EnumInfoOf(p);
};

// ---- type-erased slots -------------------------------------------------------------------
// A reference to a component of some type (a `Ref<T>` with T derived from Component).
class ComponentRefSlot {
public:
    virtual ~ComponentRefSlot() = default;
    virtual Component* Get() const = 0;
    virtual Component* Raw() const = 0;
    // Sets the reference; false when `c` is not of the slot's type.
    virtual bool Set(Component* c) = 0;
    virtual bool Accepts(Component* c) const = 0;
};

// A named asset (configuration, template, sprite, sound, animation controller…).
class AssetSlot {
public:
    virtual ~AssetSlot() = default;
    virtual const char* Kind() const = 0;
    virtual std::string& Name() = 0;
    // Takes a loaded asset of the slot's kind; false when it is of the wrong type.
    virtual bool Set(const std::shared_ptr<void>& asset) = 0;
    virtual bool IsSet() const = 0;
};

template <class T>
struct AssetTraits;  // specialised per asset type: static constexpr const char* kind; Cast(shared_ptr<void>)

template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::shared_ptr<T> p, std::string name = {}) : name_(std::move(name)), ptr_(std::move(p)) {}
    T* get() const { return ptr_.get(); }
    T* operator->() const { return ptr_.get(); }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    const std::shared_ptr<T>& shared() const { return ptr_; }
    const std::string& name() const { return name_; }
    std::string& mutableName() { return name_; }
    void Reset(std::shared_ptr<T> p, std::string name = {}) {
        ptr_ = std::move(p);
        name_ = std::move(name);
    }

private:
    std::string name_;
    std::shared_ptr<T> ptr_;
};

// ---- the visitor -------------------------------------------------------------------------
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    // Scalars and small values. Defaults do nothing, so visitors override what they need.
    virtual void Visit(const char*, int&) {}
    virtual void Visit(const char*, float&) {}
    virtual void Visit(const char*, bool&) {}
    virtual void Visit(const char*, std::string&) {}
    virtual void Visit(const char*, Vec2&) {}
    virtual void Visit(const char*, Vec3&) {}
    virtual void Visit(const char*, Quat&) {}
    virtual void Visit(const char*, Color&) {}
    virtual void Visit(const char*, Rect&) {}
    virtual void VisitEnum(const char*, int& value, const EnumInfo&) { (void)value; }
    virtual void VisitObjectRef(const char*, Ref<GameObject>&) {}
    virtual void VisitComponentRef(const char*, ComponentRefSlot&, const char* typeName) { (void)typeName; }
    virtual void VisitAsset(const char*, AssetSlot&) {}

    // Nested records: return false to skip the record (e.g. absent from the content).
    virtual bool BeginObject(const char*) { return true; }
    virtual void EndObject() {}
    // Arrays: returns the element count to use (readers return the content's count,
    // others return `current`). Elements are visited with a null name.
    virtual size_t BeginArray(const char*, size_t current) { return current; }
    virtual void EndArray() {}
    virtual void BeginElement(size_t) {}
    virtual void EndElement() {}

    template <class T>
    void operator()(const char* name, T& value);
};

// ---- dispatch ----------------------------------------------------------------------------
namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<AssetRef<T>> : std::true_type {
    using Target = T;
};

template <class T>
concept HasReflect = requires(T& t, FieldVisitor& v) {
    t.Reflect(v);
};

template <class T>
class ComponentRefSlotImpl final : public ComponentRefSlot {
public:
    explicit ComponentRefSlotImpl(Ref<T>& r) : ref_(r) {}
    Component* Get() const override { return ref_.get(); }
    Component* Raw() const override { return ref_.raw(); }
    bool Set(Component* c) override {
        if (!c) {
            ref_.Reset();
            return true;
        }
        T* t = dynamic_cast<T*>(c);
        if (!t) return false;
        ref_.Reset(t);
        return true;
    }
    bool Accepts(Component* c) const override { return dynamic_cast<T*>(c) != nullptr; }

private:
    Ref<T>& ref_;
};

template <class T>
class AssetSlotImpl final : public AssetSlot {
public:
    explicit AssetSlotImpl(AssetRef<T>& r) : ref_(r) {}
    const char* Kind() const override { return AssetTraits<T>::kind; }
    std::string& Name() override { return ref_.mutableName(); }
    bool Set(const std::shared_ptr<void>& asset) override {
        if (!asset) {
            ref_.Reset(nullptr, ref_.name());
            return true;
        }
        std::shared_ptr<T> p = AssetTraits<T>::Cast(asset);
        if (!p) return false;
        std::string n = ref_.name();
        ref_.Reset(std::move(p), std::move(n));
        return true;
    }
    bool IsSet() const override { return static_cast<bool>(ref_); }

private:
    AssetRef<T>& ref_;
};

}  // namespace detail

template <class T>
void FieldVisitor::operator()(const char* name, T& value) {
    if constexpr (ReflectedEnum<T>) {
        int i = static_cast<int>(value);
        VisitEnum(name, i, EnumInfoOf(static_cast<T*>(nullptr)));
        value = static_cast<T>(i);
    } else if constexpr (detail::IsRef<T>::value) {
        using Target = typename detail::IsRef<T>::Target;
        if constexpr (std::is_same_v<Target, GameObject>) {
            VisitObjectRef(name, value);
        } else {
            detail::ComponentRefSlotImpl<Target> slot(value);
            VisitComponentRef(name, slot, Target::kTypeName);
        }
    } else if constexpr (detail::IsAssetRef<T>::value) {
        detail::AssetSlotImpl<typename detail::IsAssetRef<T>::Target> slot(value);
        VisitAsset(name, slot);
    } else if constexpr (detail::IsVector<T>::value) {
        size_t n = BeginArray(name, value.size());
        if (n != value.size()) value.resize(n);
        for (size_t i = 0; i < value.size(); ++i) {
            BeginElement(i);
            if constexpr (std::is_same_v<typename T::value_type, bool>) {
                bool b = value[i];
                (*this)(nullptr, b);
                value[i] = b;
            } else {
                (*this)(nullptr, value[i]);
            }
            EndElement();
        }
        EndArray();
    } else if constexpr (detail::HasReflect<T>) {
        if (BeginObject(name)) {
            value.Reflect(*this);
            EndObject();
        }
    } else {
        Visit(name, value);
    }
}

}  // namespace eng
