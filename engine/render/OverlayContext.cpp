/*
 * Turns a label into default-font text in a zero-size rectangle, so only the anchor places it.
 */
#include "engine/render/OverlayContext.h"

#include "engine/render/Font.h"

namespace eng {

void OverlayContext::Label(Vec2 screenPos, const std::string& text, float sizePx, Color color,
                           TextAnchor anchor) {
    list_.Text(Font::Default(), sizePx, text, {screenPos.x, screenPos.y, 0, 0}, anchor, color);
}

}  // namespace eng
