/*
 * Keeps the tree of scene objects and decides when their components' hooks run. A change of
 * parent, scene or own flag ends in RecomputeActive, which compares the new hierarchy state with
 * the stored one and passes a change down the subtree, creating components and making them live or
 * not through World. Searches walk the same tree and skip inactive branches. Copies are built
 * detached by CloneTree, where no hook can run, and Instantiate then links them into a scene.
 * Destruction is handed to World.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace eng {

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() {
    // Children hold a raw back pointer; clear it so nothing reads a dead parent.
    for (auto& c : children_)
        c->parent_ = nullptr;
}

GameObject* GameObject::Create(const std::string& name, GameObject* parent) {
    auto g = std::make_shared<GameObject>(name);
    GameObject* raw = g.get();
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(g);
        raw->transform_.MarkDirty();
        // RecomputeActive treats an object without a scene as inactive, so the scene has to be set
        // before it is called.
        raw->SetSceneRecursive(parent->scene_);
        raw->RecomputeActive(parent->activeInHierarchy_);
    } else {
        Scene* s = World::Get().activeScene();
        if (!s) s = World::Get().CreateScene("Untitled");
        s->AddRoot(std::move(g));
    }
    return raw;
}

std::shared_ptr<GameObject> GameObject::CreateDetached(const std::string& name) {
    return std::make_shared<GameObject>(name);
}

// Changes only this object's own flag; the children keep theirs and follow through
// RecomputeActive. Without a scene the flag is merely stored, and no hook runs.
void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RecomputeActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Returning on an unchanged state prunes the whole subtree. Example: SetActive(true) on a child of
// an inactive parent gives now == false, equal to the stored value, so nothing happens; when the
// parent is activated later, it calls this with true and the child's hooks run then.
void GameObject::RecomputeActive(bool parentActive) {
    bool now = scene_ != nullptr && parentActive && activeSelf_ && !destroyed_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    World* w = World::TryGet();
    if (now) {
        // Hooks may attach components, which can reallocate the vector, so the loop goes by index
        // and rereads the size. It stops as soon as a hook deactivates this object.
        for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
            Component* c = components_[i].get();
            if (c->IsDestroyed()) continue;
            if (!c->created_) {
                // Set before the call, so that a nested activation started from inside OnCreate
                // does not run OnCreate again.
                c->created_ = true;
                c->OnCreate();
            }
            // Everything is tested again because OnCreate may have disabled or destroyed the
            // component, deactivated the object, or already made the component live through a
            // nested pass.
            if (activeInHierarchy_ && c->enabled_ && !c->live_ && !c->IsDestroyed() && w) w->MakeLive(c);
        }
    } else {
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->live_ && w) w->MakeNotLive(c);
        }
    }
    // Children may be added or removed by hooks; walk a snapshot.
    auto kids = children_;
    // A child that a hook has moved elsewhere is skipped, as its new parent decides for it. The
    // member is passed rather than `now`, since a hook may have changed it meanwhile.
    for (auto& k : kids)
        if (k->parent_ == this) k->RecomputeActive(activeInHierarchy_);
}

void GameObject::SetSceneRecursive(Scene* s) {
    scene_ = s;
    for (auto& c : children_)
        c->SetSceneRecursive(s);
}

// An object with neither parent nor scene searches its own children, does not find itself there
// and gets 0.
int GameObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == this; });
    if (it == list->end()) return;
    // This copy keeps the object alive while the list holds no pointer to it.
    auto self = *it;
    list->erase(it);
    // The index counts positions in the list without this object. Example: moving A in [A, B, C]
    // to 5 leaves [B, C], clamps to 2 and gives [B, C, A].
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, self);
}

// Hands the owning pointer to the caller, who must store it in a new list or the object may die.
// scene_ is left as it was, and no hooks run.
std::shared_ptr<GameObject> GameObject::DetachFromParent() {
    auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    std::shared_ptr<GameObject> self;
    if (list) {
        auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == this; });
        if (it != list->end()) {
            self = *it;
            list->erase(it);
        }
    }
    // Reached when no list holds the object, as with the root of a detached tree owned from
    // outside.
    if (!self) self = std::static_pointer_cast<GameObject>(shared_from_this());
    parent_ = nullptr;
    return self;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == this) return;
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("SetParent: cannot parent '" + name_ + "' under its own descendant '" + newParent->name_ +
                   "'");
        return;
    }
    if (newParent == parent_ && (newParent || scene_)) return;
    // World placement is read before detaching, because afterwards it would be computed without
    // the old parent.
    Vec3 wp = transform_.position();
    Quat wr = transform_.rotation();
    Vec3 ws = transform_.lossyScale();
    Scene* oldScene = scene_;
    auto self = DetachFromParent();
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(self);
        SetSceneRecursive(newParent->scene_);
    } else if (oldScene) {
        oldScene->roots_.push_back(self);
    }
    transform_.MarkDirty();
    if (worldPositionStays) {
        Vec3 ps = newParent ? newParent->transform_.lossyScale() : Vec3{1, 1, 1};
        // Local scale is world scale divided per axis by the new parent's: 2 under a parent of 4
        // becomes 0.5. Where the parent's scale is practically zero, the world value is taken as
        // it is instead of dividing.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
        transform_.SetPositionAndRotation(wp, wr);
        transform_.SetLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    }
    // Comes last so that hooks see the final parent and placement. A move between two active
    // parents changes no state and therefore runs no hooks.
    RecomputeActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Follows the first living child of each name and does not backtrack: with two children "A" of
// which only the second has a "B", "A/B" finds nothing. An empty path looks for a child with an
// empty name.
GameObject* GameObject::FindChild(const std::string& path) const {
    const GameObject* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const GameObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name_ == part && !c->destroyed_) {
                next = c.get();
                break;
            }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<GameObject*>(cur);
}

// An object counts as its own child here, since the climb starts at itself.
bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (g == ancestor) return true;
    return false;
}

// A false from `f` ends the entire walk, not just the current branch. The children are copied
// first, so `f` may change the hierarchy.
bool GameObject::Walk(const std::function<bool(GameObject*)>& f) {
    if (!f(this)) return false;
    auto kids = children_;
    for (auto& k : kids)
        if (!k->Walk(f)) return false;
    return true;
}

bool GameObject::WalkFiltered(bool includeInactive, const std::function<bool(GameObject*)>& f) {
    // Detached trees (templates) have no hierarchy activity; their own flags decide.
    bool active = scene_ ? activeInHierarchy_ : activeSelf_;
    // Skips this branch but returns true, so the caller goes on with the siblings; false would end
    // the whole search.
    if (!includeInactive && !active) return true;
    if (!f(this)) return false;
    // Walks the list itself without a snapshot, so `f` must not add or remove children.
    for (auto& k : children_)
        if (!k->WalkFiltered(includeInactive, f)) return false;
    return true;
}

void GameObject::AdoptDetachedChild(std::shared_ptr<GameObject> child) {
    child->parent_ = this;
    // Only the child's own scene is set, not its descendants'. That suffices for detached trees,
    // where the pointer is null throughout.
    child->scene_ = scene_;
    // A freshly built subtree is stale throughout already: walking it again for every level a
    // content file nests made building deep trees quadratic.
    if (!child->transform_.WorldIsStale()) child->transform_.MarkDirty();
    children_.push_back(std::move(child));
}

// On an inactive or detached object the component is only stored; RecomputeActive runs its hooks
// once the object becomes active.
Component* GameObject::AttachComponent(std::shared_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    if (activeInHierarchy_) {
        if (!raw->created_) {
            raw->created_ = true;
            raw->OnCreate();
        }
        if (activeInHierarchy_ && raw->enabled_ && !raw->live_ && !raw->IsDestroyed())
            World::Get().MakeLive(raw);
    }
    return raw;
}

void GameObject::ForEachLiveComponent(const std::function<void(Component*)>& f) {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        // Tested right before each call, so a component that an earlier call made not live is
        // passed over.
        if (c->live_) f(c);
    }
}

namespace {

// Depth-first, each object before its children. Skipping an inactive object with its subtree loses
// nothing, as none of its descendants can be active in the hierarchy.
GameObject* FindIn(const std::vector<std::shared_ptr<GameObject>>& list,
                   const std::function<bool(GameObject*)>& pred) {
    for (auto& g : list) {
        if (!g->activeInHierarchy()) continue;
        if (pred(g.get())) return g.get();
        if (GameObject* r = FindIn(g->children(), pred)) return r;
    }
    return nullptr;
}

void CollectIn(const std::vector<std::shared_ptr<GameObject>>& list,
               const std::function<bool(GameObject*)>& pred, std::vector<GameObject*>& out) {
    for (auto& g : list) {
        if (!g->activeInHierarchy()) continue;
        if (pred(g.get())) out.push_back(g.get());
        CollectIn(g->children(), pred, out);
    }
}

// `f` returns true to stop. The persistent scene comes last, so a match in the listed scenes wins
// over one there.
template <class F>
void ForEachScene(F&& f) {
    World& w = World::Get();
    for (auto& s : w.scenes())
        if (f(s.get())) return;
    f(w.persistentScene());
}

}  // namespace

// A plain name matches at any depth, but a path must start at a root: "A/B/C" takes root "A" and
// looks up "B/C" below it. FindChild also returns inactive objects, hence the extra check on its
// result.
GameObject* GameObject::Find(const std::string& name) {
    GameObject* found = nullptr;
    size_t slash = name.find('/');
    if (slash != std::string::npos) {
        std::string root = name.substr(0, slash);
        ForEachScene([&](Scene* s) {
            for (auto& r : s->roots())
                if (r->activeInHierarchy() && r->name() == root) {
                    GameObject* c = r->FindChild(name.substr(slash + 1));
                    if (c && c->activeInHierarchy()) {
                        found = c;
                        return true;
                    }
                }
            return false;
        });
        return found;
    }
    ForEachScene([&](Scene* s) {
        found = FindIn(s->roots(), [&](GameObject* g) { return g->name() == name; });
        return found != nullptr;
    });
    return found;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    GameObject* found = nullptr;
    ForEachScene([&](Scene* s) {
        found = FindIn(s->roots(), [&](GameObject* g) { return g->tag() == tag; });
        return found != nullptr;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    ForEachScene([&](Scene* s) {
        CollectIn(
            s->roots(), [&](GameObject* g) { return g->tag() == tag; }, out);
        // Never stops early, so matches from all the visited scenes are gathered.
        return false;
    });
    return out;
}

// ---- cloning ---------------------------------------------------------------------------------

namespace {

using RemapTable = std::unordered_map<const Object*, Object*>;

// First pass of a copy: records original-to-copy pairs in `map` and the new components in `made`.
// References are left pointing at the originals, because their targets may not have been copied
// yet.
std::shared_ptr<GameObject> CloneRec(const GameObject* src, RemapTable& map, std::vector<Component*>& made) {
    auto g = std::make_shared<GameObject>(src->name());
    g->SetTag(src->tag());
    g->SetLayer(src->layer());
    if (!src->activeSelf()) g->SetActive(false);  // detached: no hooks run
    const Transform& st = src->transform();
    g->transform().SetLocal(st.localPosition(), st.localRotation(), st.localScale());
    map[src] = g.get();
    for (auto& c : src->components()) {
        if (c->IsDestroyed()) continue;
        auto copy = c->Clone();
        map[c.get()] = copy.get();
        made.push_back(copy.get());
        g->AttachComponent(std::move(copy));  // detached object: just attaches
    }
    for (auto& child : src->children()) {
        if (child->IsDestroyed()) continue;
        g->AdoptDetachedChild(CloneRec(child.get(), map, made));
    }
    return g;
}

// Second pass: redirects a reference whose target is in the table. One that points outside the
// copied tree is not found there and stays as it is.
class RemapVisitor final : public FieldVisitor {
public:
    explicit RemapVisitor(const RemapTable& m) : map_(m) {}
    void VisitObjectRef(const char*, Ref<GameObject>& r) override {
        if (!r.raw()) return;
        auto it = map_.find(r.raw());
        if (it != map_.end()) r.Reset(static_cast<GameObject*>(it->second));
    }
    void VisitComponentRef(const char*, ComponentRefSlot& slot, const char*) override {
        Component* raw = slot.Raw();
        if (!raw) return;
        auto it = map_.find(raw);
        if (it != map_.end()) slot.Set(static_cast<Component*>(it->second));
    }

private:
    const RemapTable& map_;
};

}  // namespace

std::shared_ptr<GameObject> CloneTree(const GameObject* original) {
    if (!original) return nullptr;
    RemapTable map;
    std::vector<Component*> made;
    made.reserve(64);
    auto root = CloneRec(original, map, made);
    RemapVisitor remap(map);
    for (Component* c : made)
        c->Reflect(remap);
    return root;
}

GameObject* Instantiate(const GameObject* original, const InstantiateOptions& opt) {
    if (!original) {
        Log::Error("Instantiate: the original is none");
        return nullptr;
    }
    auto copy = CloneTree(original);
    if (!opt.keepName) copy->SetName(original->name() + "(Clone)");
    GameObject* raw = copy.get();
    World& w = World::Get();
    if (opt.parent) {
        if (opt.worldPositionStays) {
            // The original's local placement is reused as the copy's world placement. Example:
            // local x 5 under an unrotated, unscaled parent at x 2 ends at world x 5, thus local x
            // 3.
            Vec3 wp = raw->transform().localPosition();
            Quat wr = raw->transform().localRotation();
            raw->parent_ = opt.parent;
            opt.parent->children_.push_back(copy);
            raw->transform().MarkDirty();
            raw->transform().SetPositionAndRotation(wp, wr);
        } else {
            raw->parent_ = opt.parent;
            opt.parent->children_.push_back(copy);
            raw->transform().MarkDirty();
        }
        if (opt.setPlacement) raw->transform().SetPositionAndRotation(opt.position, opt.rotation);
        // Scene and activation follow linking and placement, so OnCreate and OnEnable already see
        // the right parent, position and remapped references.
        raw->SetSceneRecursive(opt.parent->scene_);
        raw->RecomputeActive(opt.parent->activeInHierarchy_);
    } else {
        if (opt.setPlacement) raw->transform().SetPositionAndRotation(opt.position, opt.rotation);
        Scene* s = w.activeScene();
        if (!s) s = w.CreateScene("Untitled");
        s->AddRoot(std::move(copy));
    }
    return raw;
}

// ---- destruction -----------------------------------------------------------------------------

void Destroy(GameObject* obj, float delay) {
    if (!obj || obj->IsDestroyed()) return;
    World::Get().QueueDestroy(obj, true, delay);
}

void Destroy(Component* c, float delay) {
    if (!c || c->IsDestroyed()) return;
    World::Get().QueueDestroy(c, false, delay);
}

void DestroyImmediate(GameObject* obj) {
    if (!obj || obj->IsDestroyed()) return;
    World::Get().TearDown(obj);
}

void DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    // Only roots can belong to a scene's list, so the whole tree containing the object moves.
    while (obj->parent())
        obj = obj->parent();
    World& w = World::Get();
    Scene* target = w.persistentScene();
    if (obj->scene() == target) return;
    // Must precede the scene change: for a root, DetachFromParent uses scene_ to find the list to
    // remove it from.
    auto self = obj->DetachFromParent();
    target->roots_.push_back(self);
    obj->SetSceneRecursive(target);
}

}  // namespace eng
