/*
 * Turns pointer positions into UI events. PointerDown raycasts, then stores the chain of objects
 * to notify, the target and a possible drag handler; PointerHeld and PointerUp work from that
 * stored press, not from what is under the pointer later, except that a release raycasts once more
 * to decide on a click. A press ends either as a drag or as pointer-up with an optional click.
 * Hooks can run arbitrary code, so state is copied or settled before they are called and re-read
 * afterwards.
 */
#include "engine/ui/EventSystem.h"

#include "engine/render/RenderModule.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEventTarget.h"
#include "engine/ui/UiTree.h"

namespace eng {

namespace {

class RaycastVisitor final : public UiTreeVisitor {
public:
    explicit RaycastVisitor(Vec2 p) : point_(p) {}
    void VisitGraphic(Graphic& g, const UiFrame& frame, float, bool raycastable) override {
        if (!raycastable || !g.raycastTarget || outside_ > 0) return;
        // Graphics arrive in draw order, so overwriting an earlier hit leaves the topmost one.
        if (g.HitTest(point_, frame)) hit = &g;
    }
    void PushClip(const Rect& r) override {
        // The result is stored per clip so that PopClip knows whether to lower outside_; the point
        // is visible only while that count is zero.
        bool in = r.Contains(point_);
        inside_.push_back(in);
        if (!in) ++outside_;
    }
    void PopClip() override {
        if (inside_.empty()) return;
        if (!inside_.back()) --outside_;
        inside_.pop_back();
    }
    Graphic* hit = nullptr;

private:
    Vec2 point_;
    int outside_ = 0;  // clips on the stack that do not contain the point
    std::vector<bool> inside_;
};

bool HoldsEventTarget(const GameObject* g) {
    for (auto& c : g->components())
        if (c->isActiveAndEnabled() && dynamic_cast<UiEventTarget*>(c.get())) return true;
    return false;
}

// The objects an event travels through, from the hit object up to the first one holding an
// event target (or the canvas root); `target` is the element the events stop at.
std::vector<GameObject*> EventChain(GameObject* hit, const GameObject* root, GameObject*& target) {
    std::vector<GameObject*> chain;
    target = nullptr;
    for (GameObject* p = hit; p; p = p->parent()) {
        chain.push_back(p);
        if (HoldsEventTarget(p)) {
            target = p;
            break;
        }
        if (p == root) break;
    }
    // With no event target on the way up, the chain runs to the canvas root and the hit object
    // itself stands as the target.
    if (!target) target = hit;
    return chain;
}

// Searches separately from EventChain and past the event target, so dragging a button inside a
// scrolling area can still find the area's handler.
Component* FindDragHandler(GameObject* hit, const GameObject* root) {
    for (GameObject* p = hit; p; p = p->parent()) {
        for (auto& c : p->components())
            if (c->isActiveAndEnabled() && dynamic_cast<UiDragHandler*>(c.get())) return c.get();
        if (p == root) break;
    }
    return nullptr;
}

UiDragHandler* AsDragHandler(Component* c) {
    return c && c->isActiveAndEnabled() ? dynamic_cast<UiDragHandler*>(c) : nullptr;
}

}  // namespace

EventSystem* EventSystem::current() {
    World* w = World::TryGet();
    if (!w) return nullptr;
    InputModule* m = w->GetModule<InputModule>();
    return m ? &m->eventSystem() : nullptr;
}

EventSystem::Hit EventSystem::Raycast(Vec2 screen) const {
    RenderModule* rm = RenderModule::Current();
    if (!rm) return {};
    std::vector<Canvas*> canvases;
    for (Renderer* r : rm->renderers())
        if (auto* canvas = dynamic_cast<Canvas*>(r); canvas && canvas->isRootCanvas())
            canvases.push_back(canvas);
    // Highest sortingOrder first; of equal ones the later-live (drawn on top) first.
    std::vector<size_t> order(canvases.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indices because position in the list breaks ties: sortingOrders 0, 5, 5 give the
    // sequence 2, 1, 0.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (canvases[a]->sortingOrder != canvases[b]->sortingOrder)
            return canvases[a]->sortingOrder > canvases[b]->sortingOrder;
        return a > b;
    });
    for (size_t i : order) {
        RaycastVisitor v(screen);
        canvases[i]->Traverse(v);
        if (v.hit) return {v.hit, v.hit->gameObject(), canvases[i]};
    }
    return {};
}

bool EventSystem::IsPointerOverUi() const {
    return static_cast<bool>(Raycast(Input::mousePosition()));
}

PointerEventData EventSystem::MakeEvent(Vec2 position, Vec2 delta) const {
    PointerEventData e;
    e.position = position;
    e.pressPosition = pressPosition_;
    e.delta = delta;
    e.pointerPress = pressTarget_.get();
    e.dragging = dragging_;
    return e;
}

void EventSystem::Send(const std::vector<Ref<GameObject>>& chain,
                       void (Component::*hook)(const PointerEventData&), const PointerEventData& e) {
    // Each reference is resolved just before use, so an object that an earlier hook made
    // unavailable is skipped.
    for (const auto& r : chain)
        if (GameObject* g = r.get()) g->ForEachLiveComponent([&](Component* c) { (c->*hook)(e); });
}

bool EventSystem::PointerDown(Vec2 position, Vec2 delta) {
    Hit hit = Raycast(position);
    if (!hit) {
        SetSelected(nullptr);
        return false;
    }
    GameObject* root = hit.canvas->gameObject();
    GameObject* target = nullptr;
    std::vector<GameObject*> chain = EventChain(hit.object, root, target);
    pressed_ = true;
    dragging_ = false;
    pressPosition_ = position;
    pressChain_.assign(chain.begin(), chain.end());
    pressTarget_ = target;
    dragHandler_ = FindDragHandler(hit.object, root);
    // Done before the pointer-down hooks, so a selection made by one of them stands.
    if (Selectable* sel = selected(); sel && sel->gameObject() != target) SetSelected(nullptr);
    PointerEventData e = MakeEvent(position, delta);
    e.pointerCurrent = hit.object;
    // Send iterates over a copy because a hook may re-enter this class and change pressChain_.
    auto sendTo = pressChain_;
    Send(sendTo, &Component::OnUiPointerDown, e);
    return true;
}

void EventSystem::PointerHeld(Vec2 position, Vec2 delta) {
    if (!pressed_) return;
    PointerEventData e = MakeEvent(position, delta);
    // The distance is measured from the press point, not the last frame: with a threshold of 10,
    // moving from (100, 100) to (106, 108) is exactly 10 and starts the drag.
    if (!dragging_ && AsDragHandler(dragHandler_.get()) &&
        Vec2::Distance(position, pressPosition_) >= dragThreshold) {
        // The drag handler takes the pointer over: the press ends here, without a click.
        dragging_ = true;
        auto sendTo = pressChain_;
        // The event was built before dragging_ was set, so pointer-up still reports dragging as
        // false; only the drag hooks see true.
        Send(sendTo, &Component::OnUiPointerUp, e);
        e.dragging = true;
        if (UiDragHandler* h = AsDragHandler(dragHandler_.get())) h->OnUiBeginDrag(e);
    }
    // Also runs on the frame the drag begins, so begin-drag is followed at once by a drag. The
    // handler is looked up again because a hook may have disabled it.
    if (dragging_)
        if (UiDragHandler* h = AsDragHandler(dragHandler_.get())) h->OnUiDrag(e);
}

void EventSystem::PointerUp(Vec2 position, Vec2 delta) {
    if (!pressed_) return;
    PointerEventData e = MakeEvent(position, delta);
    // The press is moved into locals and cleared before any hook runs, so hooks find no press in
    // progress. MakeEvent has to come first, since it reads the members cleared here.
    auto chain = pressChain_;
    Ref<GameObject> pressTarget = pressTarget_;
    Ref<Component> handler = dragHandler_;
    const bool wasDragging = dragging_;
    pressed_ = dragging_ = false;
    pressChain_.clear();
    pressTarget_.Reset();
    dragHandler_.Reset();
    if (wasDragging) {
        e.dragging = true;
        if (UiDragHandler* h = AsDragHandler(handler.get())) h->OnUiEndDrag(e);
        // The chain already got its pointer-up when the drag began, so nothing more is sent and no
        // click follows.
        return;
    }
    Hit hit = Raycast(position);
    e.pointerCurrent = hit.object;
    GameObject* upTarget = nullptr;
    if (hit) EventChain(hit.object, hit.canvas->gameObject(), upTarget);
    Send(chain, &Component::OnUiPointerUp, e);
    // Targets are compared, not hit graphics: pressing a button's label and releasing on its
    // background still clicks.
    if (upTarget && upTarget == pressTarget.get()) Send(chain, &Component::OnUiClick, e);
}

Selectable* EventSystem::selected() const {
    return selected_.get();
}

void EventSystem::SetSelected(Selectable* s) {
    Selectable* old = selected_.get();
    if (old == s) return;
    selected_ = s;
    if (old) old->OnDeselect();
    // OnDeselect may have changed the selection, so OnSelect is sent only if s still holds it.
    if (s && selected_.get() == s) s->OnSelect();
}

// Drops press and selection without calling any hook, and returns dragThreshold to its default.
void EventSystem::Reset() {
    *this = EventSystem();
}

}  // namespace eng
