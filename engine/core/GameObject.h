// Scene objects: a name, a tag, a layer, an own active flag, ordered children and components.
// Objects are owned by their parent (roots by their scene); raw pointers stay valid until the
// end of the frame in which the object is destroyed, `Ref<GameObject>` reads as none after that.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace eng {

class Scene;
class GameObject;

// Options of Instantiate: by default the copy goes to the root of the active scene, keeps the
// original's local placement and is named like the original with "(Clone)" appended.
struct InstantiateOptions {
    GameObject* parent = nullptr;
    bool worldPositionStays = false;
    bool keepName = false;      // otherwise "(Clone)" is appended
    bool setPlacement = false;  // use position/rotation below (world space)
    Vec3 position{};
    Quat rotation{};
};

class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // Creates an object at the root of the active scene (or under `parent`), active, at the origin.
    static GameObject* Create(const std::string& name, GameObject* parent = nullptr);
    // A detached object that belongs to no scene: templates and content prototypes. Its
    // components get no hooks until a copy is instantiated into a scene.
    static std::shared_ptr<GameObject> CreateDetached(const std::string& name);

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(const std::string& t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int l) { layer_ = l; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // ---- activation ----
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // ---- hierarchy ----
    GameObject* parent() const { return parent_; }
    Scene* scene() const { return scene_; }
    const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    int siblingIndex() const;
    void SetSiblingIndex(int index);
    // Re-parents the object (nullptr: root of its scene). With `worldPositionStays` the world
    // placement is kept, otherwise the local placement is.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    // Finds a descendant by a path of names separated by '/', inactive ones included.
    GameObject* FindChild(const std::string& path) const;
    bool IsChildOf(const GameObject* ancestor) const;
    // Depth-first walk of this object and its descendants (stop by returning false from `f`).
    bool Walk(const std::function<bool(GameObject*)>& f);

    // ---- components ----
    template <class T>
    T* AddComponent() {
        auto c = std::make_shared<T>();
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    // Attaches an existing component (content loading, cloning); runs its hooks if live.
    Component* AttachComponent(std::shared_ptr<Component> c);
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
        return out;
    }
    // Self first, then descendants depth-first; by default active objects only.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        const_cast<GameObject*>(this)->WalkFiltered(includeInactive, [&](GameObject* g) {
            found = g->GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        const_cast<GameObject*>(this)->WalkFiltered(includeInactive, [&](GameObject* g) {
            for (T* t : g->GetComponents<T>())
                out.push_back(t);
            return true;
        });
        return out;
    }
    // Self first, then the ancestors.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* g = this; g; g = g->parent_) {
            if (!includeInactive && !g->activeInHierarchy_ && g->scene_) continue;
            if (T* t = g->GetComponent<T>()) return t;
        }
        return nullptr;
    }

    // ---- finding (active objects only, every loaded scene) ----
    static GameObject* Find(const std::string& name);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);
    template <class T>
    static T* FindObjectOfType();

    // Sends `f` to every live component of this object (contact and pointer delivery).
    void ForEachLiveComponent(const std::function<void(Component*)>& f);

    // Content loading: appends a child to a detached tree without any hierarchy bookkeeping.
    void AdoptDetachedChild(std::shared_ptr<GameObject> child);

private:
    friend class World;
    friend class Scene;
    friend class Component;
    friend GameObject* Instantiate(const GameObject* original, const InstantiateOptions& opt);
    friend void DontDestroyOnLoad(GameObject* obj);

    bool WalkFiltered(bool includeInactive, const std::function<bool(GameObject*)>& f);
    void RecomputeActive(bool parentActive);
    void SetSceneRecursive(Scene* s);
    std::shared_ptr<GameObject> DetachFromParent();

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    Transform transform_;
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInParent<T>(includeInactive) : nullptr;
}

// Instantiates a copy of `original` and its descendants. References inside the copy that point
// into the original's tree are remapped into the copy.
GameObject* Instantiate(const GameObject* original, const InstantiateOptions& opt = {});
inline GameObject* Instantiate(const GameObject* original, GameObject* parent) {
    InstantiateOptions o;
    o.parent = parent;
    return Instantiate(original, o);
}
inline GameObject* Instantiate(const GameObject* original, Vec3 position, Quat rotation,
                               GameObject* parent = nullptr) {
    InstantiateOptions o;
    o.parent = parent;
    o.setPlacement = true;
    o.position = position;
    o.rotation = rotation;
    return Instantiate(original, o);
}
// Deep copy without placing it anywhere (used by content loading and Instantiate).
std::shared_ptr<GameObject> CloneTree(const GameObject* original);

// Destroys an object (with its children) or a component at the end of the frame, or `delay`
// seconds of game time later.
void Destroy(GameObject* obj, float delay = 0);
void Destroy(Component* c, float delay = 0);
// Tears down at once (tests, scene unloading).
void DestroyImmediate(GameObject* obj);
// Moves a root object to the scene that survives scene changes.
void DontDestroyOnLoad(GameObject* obj);

}  // namespace eng
