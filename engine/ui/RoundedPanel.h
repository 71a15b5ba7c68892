// An image for cards and buttons: a rounded rectangle (`cornerRadius`) in `color` with a darker rim along its
// bottom edge (`rimColor`, `rimHeight` reference pixels, the classic raised-button look), an
// optional soft drop shadow below it, an optional outline, and a light gloss band across the top
// (`gloss`, 0 for none). Everything is tinted by the state tint and CanvasGroup alpha like any
// graphic, so a button's pressed and disabled looks apply to the whole panel. With a sprite set
// it draws as a plain Image (buttons that swap sprites keep working).
#pragma once

#include "engine/render/DrawList.h"
#include "engine/ui/Image.h"

namespace eng {

class RoundedPanel : public Image {
    ENG_COMPONENT(RoundedPanel)

    Color rimColor{0, 0, 0, 0};
    float rimHeight = 0;
    Color shadowColor{0, 0, 0, 0};
    Vec2 shadowOffset{0, 10};  // reference pixels, y down
    float shadowSpread = 6;
    Color outlineColor{0, 0, 0, 0};
    float outlineWidth = 0;
    float gloss = 0;

    void Reflect(FieldVisitor& v) override {
        Image::Reflect(v);
        v("rimColor", rimColor);
        v("rimHeight", rimHeight);
        v("shadowColor", shadowColor);
        v("shadowOffset", shadowOffset);
        v("shadowSpread", shadowSpread);
        v("outlineColor", outlineColor);
        v("outlineWidth", outlineWidth);
        v("gloss", gloss);
    }

    void DrawUi(DrawList& list, const UiFrame& frame, float groupAlpha) override;

    // The face (the part above the rim) of a w × h panel, y down.
    Rect FaceRect(float w, float h) const;
};

}  // namespace eng
