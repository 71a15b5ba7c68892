// Arranges the active children (those with a RectTransform) of its object in a row, left to
// right in child order, inside the rectangle less `padding`, `spacing` apart. It drives the
// children's anchors (top-left), anchoredPosition and sizeDelta; their pivots are kept.
//
// Widths: with childControlWidth and childForceExpandWidth every child gets an equal share of
// the row; otherwise each child keeps its own width, and childForceExpandWidth spreads the
// spare room into equal slots (each child placed in its slot by the alignment). Without
// expansion the row as a whole is placed by childAlignment (left / centre / right).
// Heights: with childControlHeight and childForceExpandHeight children fill the padded height;
// otherwise they keep their own and are placed by childAlignment (upper / middle / lower).
// Layout runs whenever the tree is placed (drawing, hit testing, ScreenRect queries).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace eng {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    void Reflect(FieldVisitor& v) {
        v("left", left);
        v("right", right);
        v("top", top);
        v("bottom", bottom);
    }
};

class HorizontalLayoutGroup : public Component {
    ENG_COMPONENT(HorizontalLayoutGroup)

    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    void Reflect(FieldVisitor& v) override {
        v("padding", padding);
        v("spacing", spacing);
        v("childAlignment", childAlignment);
        v("childControlWidth", childControlWidth);
        v("childControlHeight", childControlHeight);
        v("childForceExpandWidth", childForceExpandWidth);
        v("childForceExpandHeight", childForceExpandHeight);
    }

    // Lays the children out in `rect`, the group's rectangle in its local space.
    void Apply(const Rect& rect);
};

}  // namespace eng
