// Applies the frame's input events and dispatches the pointer, in the input phase of every
// frame. Input runs before the per-frame hooks, so a press is handled (UI events, collider
// press) in the same frame, before any component's OnUpdate of that frame.
//
// Pointer dispatch, each frame, after the queued events are applied (see Input.h):
//   press    the topmost UI raycast target under the press point gets the UI events (see
//            EventSystem.h); when no UI element is hit, the 2D collider under the point (through
//            Camera::main() and Physics2D::OverlapPoint) becomes the pressed object and every
//            live component of its object gets OnPointerPress.
//   held     from the frame after the press, every frame while the button is held, OnPointerDrag
//            to the pressed object (UI drags go to the event system).
//   release  OnPointerRelease to the pressed object, even when the pointer has left it.
//   hover    every frame while a pointer is present over a collider and no UI raycast target
//            covers it, OnPointerHover to that collider's object (also while pressed).
// In one frame the order is press / drag / release, then hover.
#pragma once

#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"

namespace eng {

class InputModule : public Module {
public:
    InputModule();
    ~InputModule() override;

    int Priority() const override { return 30; }
    void InputPhase() override;

    EventSystem& eventSystem() { return events_; }
    // The object whose collider holds the current press (nullptr when none).
    GameObject* pressedObject() const { return pressed_.get(); }
    // The object of the topmost 2D collider under a screen point (nullptr without a main camera).
    static GameObject* ColliderObjectAt(Vec2 screen);

    // Forgets input state, queued events, presses and the UI selection.
    void Reset();

    // The module of the current world, or nullptr.
    static InputModule* Current();

private:
    EventSystem events_;
    Ref<GameObject> pressed_;
};

}  // namespace eng
