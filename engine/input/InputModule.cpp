/*
 * Runs the input step of each frame and routes button 0 either to the UI or to a collider's
 * object. InputPhase applies the queued events first, offers a press to the event system, and
 * falls back to ColliderObjectAt only when the UI declines it. The object found is kept in
 * `pressed_` and receives the drags and the release wherever the pointer goes. Input's state is
 * static, so it is reset both when a module is created and when it is destroyed.
 */
#include "engine/input/InputModule.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"

namespace eng {

ENG_REGISTER_MODULE(InputModule);

InputModule::InputModule() {
    Input::Reset();
}

InputModule::~InputModule() {
    Input::Reset();
}

InputModule* InputModule::Current() {
    World* w = World::TryGet();
    return w ? w->GetModule<InputModule>() : nullptr;
}

void InputModule::Reset() {
    Input::Reset();
    events_.Reset();
    pressed_.Reset();
}

GameObject* InputModule::ColliderObjectAt(Vec2 screen) {
    Camera* cam = Camera::main();
    if (!cam) return nullptr;
    Vec3 w = cam->ScreenToWorld(screen, 0);
    // A touch goes to a solid collider under the finger before any trigger (sensing zones overlap
    // the things a player taps); objects on the "Ignore Raycast" layer never take touches.
    const int ignored = Layers::NameToLayer("Ignore Raycast");
    Collider2D* trigger = nullptr;
    for (Collider2D* c : Physics2D::OverlapPointAll({w.x, w.y})) {
        if (ignored >= 0 && c->gameObject()->layer() == ignored) continue;
        if (!c->isTrigger) return c->gameObject();
        // Remembers the first trigger but keeps looking, since a solid collider later in the list
        // still wins.
        if (!trigger) trigger = c;
    }
    return trigger ? trigger->gameObject() : nullptr;
}

void InputModule::InputPhase() {
    Input::ApplyQueuedEvents();
    const Vec2 pos = Input::mousePosition();
    const Vec2 delta = Input::mouseDelta();

    if (Input::GetMouseButtonDown(0)) {
        const Vec2 at = Input::pressPosition();
        // Dropped before the UI is asked, so a press the UI takes leaves no earlier object
        // pressed.
        pressed_.Reset();
        if (!events_.PointerDown(at, delta)) {
            pressed_ = ColliderObjectAt(at);
            if (GameObject* g = pressed_.get())
                g->ForEachLiveComponent([](Component* c) { c->OnPointerPress(); });
        }
    } else if (Input::GetMouseButton(0)) {
        events_.PointerHeld(pos, delta);
        if (GameObject* g = pressed_.get()) g->ForEachLiveComponent([](Component* c) { c->OnPointerDrag(); });
    }
    if (Input::GetMouseButtonUp(0)) {
        events_.PointerUp(pos, delta);
        GameObject* g = pressed_.get();
        // Cleared before the callbacks run, so pressedObject() is already null inside
        // OnPointerRelease.
        pressed_.Reset();
        if (g) g->ForEachLiveComponent([](Component* c) { c->OnPointerRelease(); });
    }

    if (Input::pointerPresent() && !events_.IsPointerOverUi())
        if (GameObject* g = ColliderObjectAt(pos))
            g->ForEachLiveComponent([](Component* c) { c->OnPointerHover(); });
}

}  // namespace eng
