// Base of the UI controls the pointer interacts with (buttons, toggles, input fields).
//
// A selectable is interactable when its own flag is on and no CanvasGroup above it turns
// interaction off. Its state (normal, pressed, selected, disabled) tints its target graphic
// (the `targetGraphic`, else the Graphic on its own object), fading over `fadeDuration` seconds
// of real time. A press is remembered from OnUiPointerDown to OnUiPointerUp; derived controls
// act on OnUiClick.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEventTarget.h"

namespace eng {

ENG_ENUM(SelectionTransition, None, ColorTint)

class Selectable : public Component, public UiEventTarget {
    ENG_COMPONENT_BASE(Selectable)

    SelectionTransition transition = SelectionTransition::ColorTint;
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float fadeDuration = 0.1f;

    void Reflect(FieldVisitor& v) override {
        v("interactable", interactable_);
        v("transition", transition);
        v("targetGraphic", targetGraphic);
        v("normalColor", normalColor);
        v("pressedColor", pressedColor);
        v("selectedColor", selectedColor);
        v("disabledColor", disabledColor);
        v("fadeDuration", fadeDuration);
    }

    // The own flag only.
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // The own flag and every CanvasGroup above.
    bool IsInteractable() const;
    bool isPressed() const { return *pressed_; }
    // True while the event system has this control selected (a focused input field).
    bool isSelected() const;
    // The graphic tinted by the transition.
    Graphic* tintGraphic() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnUiPointerDown(const PointerEventData& e) override;
    void OnUiPointerUp(const PointerEventData& e) override;

    // Called by the event system when the selection moves to or away from this control.
    virtual void OnSelect() {}
    virtual void OnDeselect() {}

protected:
    Color StateColor() const;
    // Applies the state tint now (no fade).
    void SnapTint();

private:
    bool interactable_ = true;
    Runtime<bool> pressed_;
    Runtime<Color> shown_{Color::White()};
    Runtime<Color> fadeFrom_{Color::White()};
    Runtime<Color> fadeTo_{Color::White()};
    Runtime<float> fadeT_{1.0f};
};

}  // namespace eng
