// Components: behaviour attached to a scene object and driven by the engine through hooks.
//
// Hook order for one component (see World.h for the order within a frame):
//   OnCreate   once, when its object is first active in the hierarchy (at creation or load if
//              active then, otherwise when it first becomes active). Components created on an
//              inactive object get nothing until the object becomes active.
//   OnEnable   right after OnCreate and every time the component becomes live again
//              (object active in hierarchy and component enabled).
//   OnStart    once, before the component's first OnUpdate; a component that becomes live during
//              a frame's update gets it at the start of the next frame's update.
//   OnFixedUpdate / OnUpdate / OnLateUpdate   every physics step / frame, while live.
//   OnDisable  every time it stops being live, and before OnDestroy.
//   OnDestroy  once, when the object or component is torn down (only if OnCreate ran).
// Contact and pointer hooks run only while live.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflect.h"

namespace eng {

class GameObject;
class Transform;
class Collider2D;
struct Collision2D;
struct PointerEventData;
class OverlayContext;

class Component : public Object {
public:
    Component() = default;
    Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    virtual const char* TypeName() const = 0;
    // A copy with the same authored fields; engine bookkeeping is not copied.
    virtual std::shared_ptr<Component> Clone() const = 0;
    // Authored fields, in order.
    virtual void Reflect(FieldVisitor&) {}

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Object active in the hierarchy, component enabled, and its hooks are running.
    bool isActiveAndEnabled() const { return live_; }
    bool created() const { return created_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    bool CompareTag(const std::string& tag) const;

    // ---- hooks ----
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnFixedUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnFocus(bool /*focused*/) {}

    // 2D contacts (delivered after each physics step).
    virtual void OnTriggerBegin2D(Collider2D* /*other*/) {}
    virtual void OnTriggerStay2D(Collider2D* /*other*/) {}
    virtual void OnTriggerEnd2D(Collider2D* /*other*/) {}
    virtual void OnCollisionBegin2D(const Collision2D& /*collision*/) {}

    // Pointer on this object's 2D collider.
    virtual void OnPointerPress() {}
    virtual void OnPointerDrag() {}
    virtual void OnPointerRelease() {}
    virtual void OnPointerHover() {}

    // Pointer on this UI element.
    virtual void OnUiPointerDown(const PointerEventData& /*e*/) {}
    virtual void OnUiPointerUp(const PointerEventData& /*e*/) {}
    virtual void OnUiClick(const PointerEventData& /*e*/) {}

    // Immediate-mode overlay drawing, after the scene is rendered.
    virtual void OnOverlay(OverlayContext& /*overlay*/) {}

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    int liveIndex_ = -1;
};

// Registry of component types by name, for content loading.
class ComponentRegistry {
public:
    using Factory = std::shared_ptr<Component> (*)();
    static bool Register(const char* name, Factory f);
    static std::shared_ptr<Component> Create(const std::string& name);
    static bool Has(const std::string& name);
    static std::vector<std::string> Names();
};

template <class T>
std::shared_ptr<Component> MakeComponent() {
    return std::make_shared<T>();
}

// Put ENG_COMPONENT(ClassName) at the top of every concrete component class body.
// It names the type, gives it a copy-based Clone, registers it by name, and leaves access public.
#define ENG_COMPONENT(ClassName)                               \
public:                                                        \
    static constexpr const char* kTypeName = #ClassName;       \
    const char* TypeName() const override {                    \
        return kTypeName;                                      \
    }                                                          \
    std::shared_ptr<::eng::Component> Clone() const override { \
        return std::make_shared<ClassName>(*this);             \
    }                                                          \
    inline static const bool kRegistered_ =                    \
        ::eng::ComponentRegistry::Register(#ClassName, &::eng::MakeComponent<ClassName>);

// For abstract bases that other components derive from: names the type for Ref<T> fields.
#define ENG_COMPONENT_BASE(ClassName) \
public:                               \
    static constexpr const char* kTypeName = #ClassName;

// A value that belongs to one live instance and is never copied by Clone (physics handles,
// running sequences, caches). Copies start from a default value.
template <class T>
class Runtime {
public:
    Runtime() = default;
    Runtime(const Runtime&) : value_() {}
    Runtime& operator=(const Runtime&) { return *this; }
    Runtime(T v) : value_(std::move(v)) {}  // NOLINT
    Runtime& operator=(T v) {
        value_ = std::move(v);
        return *this;
    }
    T& operator*() { return value_; }
    const T& operator*() const { return value_; }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }
    T& get() { return value_; }
    const T& get() const { return value_; }

private:
    T value_{};
};

}  // namespace eng
