// Base of every drawn UI element (images, texts).
//
// The drawn colour is `color()` times the state tint set by a Selectable (pressed, disabled),
// with alpha further multiplied by the CanvasGroups above. `raycastTarget` graphics take the
// pointer: the topmost one under the pointer receives the UI pointer events.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class Graphic : public Component {
    ENG_COMPONENT_BASE(Graphic)

    bool raycastTarget = true;

    void Reflect(FieldVisitor& v) override {
        v("color", color_);
        v("raycastTarget", raycastTarget);
    }

    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }

    // State tint from a Selectable's transition (white when none).
    Color tint() const { return *tint_; }
    void SetTint(Color c) { tint_ = c; }

    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }

    // Appends the graphic's geometry for its frame; `groupAlpha` is the CanvasGroup product.
    virtual void DrawUi(DrawList& list, const UiFrame& frame, float groupAlpha) = 0;
    // True when a screen point hits the graphic (its rectangle by default).
    virtual bool HitTest(Vec2 screen, const UiFrame& frame) const { return frame.Contains(screen); }

protected:
    Color DrawColor(float groupAlpha) const {
        Color c = color_ * *tint_;
        c.a *= Clamp01(groupAlpha);
        return c;
    }

private:
    Color color_ = Color::White();
    Runtime<Color> tint_{Color::White()};
};

}  // namespace eng
