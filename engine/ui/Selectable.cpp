/*
 * Derives a colour from the control's interaction state and fades a graphic's tint towards it.
 * Pointer handlers only change flags; OnUpdate polls StateColor, so changes in a CanvasGroup or in
 * the selection are noticed without a callback.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"

namespace eng {

void Selectable::SetInteractable(bool on) {
    if (interactable_ == on) return;
    interactable_ = on;
    if (!on) pressed_ = false;
}

bool Selectable::IsInteractable() const {
    return interactable_ && CanvasGroup::AllowsInteraction(gameObject());
}

bool Selectable::isSelected() const {
    EventSystem* es = EventSystem::current();
    return es && es->selected() == this;
}

Graphic* Selectable::tintGraphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return GetComponent<Graphic>();
}

// The order sets the priority: disabled hides pressed, and pressed hides selected.
Color Selectable::StateColor() const {
    if (!IsInteractable()) return disabledColor;
    if (*pressed_) return pressedColor;
    if (isSelected()) return selectedColor;
    return normalColor;
}

void Selectable::SnapTint() {
    if (transition != SelectionTransition::ColorTint) return;
    shown_ = fadeFrom_ = fadeTo_ = StateColor();
    fadeT_ = 1.0f;
    if (Graphic* g = tintGraphic()) g->SetTint(*shown_);
}

void Selectable::OnEnable() {
    SnapTint();
}

void Selectable::OnDisable() {
    pressed_ = false;
    // Gives up the selection so the event system does not keep a disabled control selected.
    if (EventSystem* es = EventSystem::current(); es && es->selected() == this) es->SetSelected(nullptr);
    if (transition == SelectionTransition::ColorTint)
        if (Graphic* g = tintGraphic()) g->SetTint(Color::White());
}

void Selectable::OnUpdate() {
    if (transition != SelectionTransition::ColorTint) return;
    Color target = StateColor();
    if (!(target == *fadeTo_)) {
        // Starts from the colour on screen, so a change in mid-fade does not jump.
        fadeFrom_ = *shown_;
        fadeTo_ = target;
        fadeT_ = 0.0f;
    }
    if (*fadeT_ < 1) {
        fadeT_ = fadeDuration > 0 ? std::min(1.0f, *fadeT_ + Time::unscaledDeltaTime() / fadeDuration) : 1.0f;
        shown_ = Color::Lerp(*fadeFrom_, *fadeTo_, *fadeT_);
    }
    // Runs after the fade has ended too, so a newly assigned target graphic gets the tint.
    if (Graphic* g = tintGraphic()) g->SetTint(*shown_);
}

void Selectable::OnUiPointerDown(const PointerEventData&) {
    if (IsInteractable()) pressed_ = true;
}

void Selectable::OnUiPointerUp(const PointerEventData&) {
    pressed_ = false;
}

}  // namespace eng
