// UI pointer dispatch and selection. The input module owns one and drives it every frame in
// its input phase (see InputModule.h), before any per-frame hook runs.
//
// Hit testing: live root canvases are tried from the highest sortingOrder down (the later-live
// of two equal canvases first); inside a canvas the last drawn graphic that is a raycast target,
// contains the point, lies inside every ScrollRect clip above it and has no CanvasGroup above it
// with blocksRaycasts off, is hit. Graphics hit whatever their alpha.
//
// Delivery (see UiEventTarget.h for the chain an event travels):
//   press    OnUiPointerDown to the chain of the hit graphic;
//   held     once the pointer moves dragThreshold pixels and a drag handler was found, the
//            pressed chain gets OnUiPointerUp, the handler begin-drag then drag every frame;
//   release  the drag handler's end-drag, or OnUiPointerUp to the pressed chain followed by
//            OnUiClick when the release is over the same element.
// A press that hits UI is not given to 2D colliders. A press anywhere else than the selected
// control clears the selection (an input field ends editing).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEventData.h"

namespace eng {

class Canvas;
class Graphic;
class Selectable;

class EventSystem {
public:
    // The event system of the current world (nullptr without a world or input module).
    static EventSystem* current();

    // Screen pixels the pointer must travel from the press point before a drag starts.
    float dragThreshold = 10;

    struct Hit {
        Graphic* graphic = nullptr;
        GameObject* object = nullptr;
        Canvas* canvas = nullptr;
        explicit operator bool() const { return graphic != nullptr; }
    };
    // The topmost raycast target under a screen point.
    Hit Raycast(Vec2 screen) const;
    // True when a raycast target is under the pointer now.
    bool IsPointerOverUi() const;

    // ---- driven by the input module ----
    // Returns true when the press went to UI.
    bool PointerDown(Vec2 position, Vec2 delta);
    void PointerHeld(Vec2 position, Vec2 delta);
    void PointerUp(Vec2 position, Vec2 delta);

    // The element holding the current press (nullptr when none).
    GameObject* pressedObject() const { return pressTarget_.get(); }
    bool dragging() const { return dragging_; }

    Selectable* selected() const;
    // Moves the selection (OnDeselect to the old control, OnSelect to the new one).
    void SetSelected(Selectable* s);

    void Reset();

private:
    PointerEventData MakeEvent(Vec2 position, Vec2 delta) const;
    static void Send(const std::vector<Ref<GameObject>>& chain,
                     void (Component::*hook)(const PointerEventData&), const PointerEventData& e);

    bool pressed_ = false;
    bool dragging_ = false;
    Vec2 pressPosition_;
    std::vector<Ref<GameObject>> pressChain_;
    Ref<GameObject> pressTarget_;
    Ref<Component> dragHandler_;
    Ref<Selectable> selected_;
};

}  // namespace eng
