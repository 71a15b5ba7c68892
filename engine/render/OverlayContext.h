// What OnOverlay hooks draw with: a draw list in screen pixels that is drawn after the scene and
// the UI, plus a text label helper in the default font.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace eng {

class OverlayContext {
public:
    OverlayContext(DrawList& list, int screenW, int screenH) : list_(list), w_(screenW), h_(screenH) {}
    DrawList& draw() { return list_; }
    // Text whose anchor point sits on `screenPos` (UpperLeft: its top-left corner there).
    void Label(Vec2 screenPos, const std::string& text, float sizePx, Color color,
               TextAnchor anchor = TextAnchor::UpperLeft);
    Rect Screen() const { return {0, 0, static_cast<float>(w_), static_cast<float>(h_)}; }

private:
    DrawList& list_;
    int w_, h_;
};

}  // namespace eng
