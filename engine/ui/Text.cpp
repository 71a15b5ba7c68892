/*
 * Draws a string in its rectangle, resolving the font on demand and shrinking the size when best
 * fit is on. DrawUi skips the font lookup when the text is empty or fully transparent.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng {

const std::shared_ptr<Font>& Text::ResolveFont() {
    if (font) return font.shared();
    std::string name = font.name().empty() ? "default" : font.name();
    // A name that failed is not tried again, which avoids a load and a log entry per draw; a
    // different name is tried afresh.
    if (*failedFont_ == name) return font.shared();
    std::string error;
    if (auto f = Assets::Get<Font>(name, &error)) {
        font.Reset(f, name);
    } else {
        failedFont_ = name;
        Log::Error("Text '" + (gameObject() ? gameObject()->name() : std::string()) + "': font '" + name +
                   "' cannot be loaded (" + error + "); the text is not drawn");
    }
    return font.shared();
}

float Text::EffectiveFontSize(Vec2 box) {
    float size = std::max(1.0f, fontSize);
    if (!bestFit || text.empty()) return size;
    const auto& f = ResolveFont();
    if (!f) return size;
    // Never above the starting size: fontSize 8 with minFontSize 10 stays at 8.
    const float floor = std::max(1.0f, std::min(minFontSize, size));
    while (size > floor) {
        Vec2 m = MeasureText(f, size, text);
        if (m.x <= box.x + 0.5f && m.y <= box.y + 0.5f) break;
        // Steps down in whole sizes, such as 40, 36, 33, 30, until the text fits or the floor is
        // reached.
        size = std::max(floor, std::floor(size * 0.92f));
    }
    return size;
}

void Text::DrawUi(DrawList& list, const UiFrame& frame, float groupAlpha) {
    if (text.empty()) return;
    Color c = DrawColor(groupAlpha);
    if (c.a <= 0) return;
    const auto& f = ResolveFont();
    if (!f) return;
    const Affine2 m = frame.DrawMatrix();
    // Lay the text out in screen pixels so glyphs are rasterised at their drawn size; the
    // matrix passed on keeps only the turn and position.
    const float s = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    // A collapsed matrix would make 1 / s below blow up.
    if (s <= 1e-6f) return;
    const float size = EffectiveFontSize({frame.rect.w, frame.rect.h});
    list.Text(f, size * s, text, Rect{0, 0, frame.rect.w * s, frame.rect.h * s}, alignment, c,
              m * Affine2::Scale({1 / s, 1 / s}));
}

}  // namespace eng
