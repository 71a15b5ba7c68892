// A UI graphic that draws one flat vector glyph (coin, key, play, gear …) in the largest square
// centred in its rectangle. The glyph is drawn in `color` (times the state tint and the
// CanvasGroup alpha); details that cut into it (the gear's hole, the coin's rim, the lock's
// keyhole) use `accentColor`. `thickness` scales the strokes (1 = the glyph's own weight);
// `rotation` turns the glyph about its centre (degrees, clockwise on screen), which lets a
// tween spin a waiting icon.
#pragma once

#include <vector>

#include "engine/render/DrawList.h"
#include "engine/ui/Graphic.h"

namespace eng {

ENG_ENUM(IconGlyph, Coin, Key, Play, Video, Gear, Home, Restart, Back, Lock, Music, Speaker, Vibration, Star,
         Check, Cross, Skip, Loading, Group, Gift, Shirt, Calendar)

class VectorIcon : public Graphic {
    ENG_COMPONENT(VectorIcon)

    VectorIcon() { raycastTarget = false; }

    IconGlyph icon = IconGlyph::Star;
    Color accentColor{0, 0, 0, 0.25f};
    float thickness = 1;
    float rotation = 0;

    void Reflect(FieldVisitor& v) override {
        Graphic::Reflect(v);
        v("icon", icon);
        v("accentColor", accentColor);
        v("thickness", thickness);
        v("rotation", rotation);
    }

    void DrawUi(DrawList& list, const UiFrame& frame, float groupAlpha) override;

    // The glyph's square inside a rectangle of size w × h (y down): x, y, side.
    static Rect GlyphSquare(float w, float h);
    // Points of a five-pointed star centred at `c` (y down, first point up).
    static std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner);
};

}  // namespace eng
