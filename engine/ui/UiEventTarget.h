// Markers for components that take part in UI pointer dispatch.
//
// UI pointer events (OnUiPointerDown / Up / Click) go to every live component of the object whose
// graphic was hit, then to its ancestors, one object at a time, up to and including the first
// object that holds a live UiEventTarget component (buttons, toggles, input fields, scroll views
// or any game component deriving from UiEventTarget). When no object on the way holds one, the
// events travel up to the canvas object. A click is a release over the same element (the
// object the events stopped at) that received the press.
//
// Dragging: on a press the event system also looks, from the hit object up to the canvas, for
// the first live UiDragHandler. Once the pointer has moved `EventSystem::dragThreshold` screen
// pixels from the press point the drag handler takes over: the pressed element gets its
// OnUiPointerUp at once (and no click), and the handler receives begin / drag (every frame while
// held) / end.
#pragma once

namespace eng {

struct PointerEventData;

class UiEventTarget {
public:
    virtual ~UiEventTarget() = default;
};

class UiDragHandler {
public:
    virtual ~UiDragHandler() = default;
    virtual void OnUiBeginDrag(const PointerEventData& e) = 0;
    virtual void OnUiDrag(const PointerEventData& e) = 0;
    virtual void OnUiEndDrag(const PointerEventData& e) = 0;
};

}  // namespace eng
