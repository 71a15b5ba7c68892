// Base of everything the engine owns by shared pointer (scene objects, components, assets),
// and `Ref<T>`, the non-owning reference that reads as none once its target is destroyed.
#pragma once

#include <memory>
#include <string>

namespace eng {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    // Copies never share identity: a copy is a new object with its own lifetime.
    Object(const Object&) : std::enable_shared_from_this<Object>() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    // True once the engine has torn the object down (end of frame after Destroy, or DestroyImmediate).
    bool IsDestroyed() const { return destroyed_; }
    // True from the moment Destroy was asked for, even before the end of the frame.
    bool IsPendingDestroy() const { return pendingDestroy_; }

protected:
    friend class World;
    friend class GameObject;
    bool destroyed_ = false;
    bool pendingDestroy_ = false;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}   // NOLINT
    Ref(T* p) { Reset(p); }  // NOLINT: refs convert from raw pointers like plain references
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) {  // NOLINT
        Reset(o.get());
    }

    void Reset(T* p = nullptr) {
        ptr_ = p;
        if (p)
            life_ = static_cast<const Object*>(p)->weak_from_this();
        else
            life_.reset();
    }
    // The target, or nullptr when unset, expired or destroyed.
    T* get() const {
        if (!ptr_ || life_.expired() || static_cast<const Object*>(ptr_)->IsDestroyed()) return nullptr;
        return ptr_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Identity comparisons (a destroyed target compares equal to none).
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    // The raw pointer even if the target is gone; only for bookkeeping such as remapping.
    T* raw() const { return ptr_; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<const Object> life_;
};

}  // namespace eng
