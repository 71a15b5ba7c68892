/*
 * Draws a panel as stacked rounded rectangles from back to front: shadow, outline, rim, face and
 * gloss. Each optional layer is skipped when its colour or size switches it off, and a see-through
 * face lets the layers beneath it show. A panel with a sprite is handed to Image::DrawUi instead.
 */
#include "engine/ui/RoundedPanel.h"

#include <algorithm>

namespace eng {

namespace {

// Negative radii, as the inset gloss band can produce, become 0, and Rounded then draws a plain
// rectangle.
float RadiusFor(const Rect& r, float radius) {
    return std::max(0.0f, std::min({radius, r.w * 0.5f, r.h * 0.5f}));
}

void Rounded(DrawList& list, const Rect& r, float radius, Color c, const Affine2& m) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    const float rr = RadiusFor(r, radius);
    if (rr > 0)
        list.FillRoundedRect(r, rr, c, m);
    else
        list.FillRect(r, c, m);
}

}  // namespace

Rect RoundedPanel::FaceRect(float w, float h) const {
    // The rim takes at most half the height: 60 on a panel 80 high leaves a rim of 40. The clamp
    // needs h to be no less than 0.
    const float rim = std::clamp(rimHeight, 0.0f, h * 0.5f);
    return {0, 0, w, h - rim};
}

void RoundedPanel::DrawUi(DrawList& list, const UiFrame& frame, float groupAlpha) {
    // A name without a loaded sprite counts too, because Image::DrawUi is what loads it.
    if (sprite || !sprite.name().empty()) {
        Image::DrawUi(list, frame, groupAlpha);
        return;
    }
    const Color face = DrawColor(groupAlpha);
    if (face.a <= 0) return;
    const float w = frame.rect.w, h = frame.rect.h;
    if (w <= 0 || h <= 0) return;
    const Affine2 m = frame.DrawMatrix();
    const float alpha = Clamp01(groupAlpha);
    auto tinted = [&](Color c) {
        Color out = c * tint();
        out.a *= alpha;
        return out;
    };

    if (shadowColor.a > 0) {
        // Two layers, the outer one fainter, for a soft edge.
        Color s = tinted(shadowColor);
        const float spread = std::max(0.0f, shadowSpread);
        Color outer = s;
        outer.a *= 0.5f;
        // With w = 200, h = 100, spread 6 and offset (0, 10) this is (-6, 7, 212, 109): 6 wider at
        // the sides and bottom, but 3 at the top.
        Rounded(list,
                {shadowOffset.x - spread, shadowOffset.y - spread * 0.5f, w + 2 * spread, h + 1.5f * spread},
                cornerRadius + spread, outer, m);
        Rounded(list, {shadowOffset.x, shadowOffset.y, w, h}, cornerRadius, s, m);
    }
    if (outlineColor.a > 0 && outlineWidth > 0) {
        const float o = outlineWidth;
        Rounded(list, {-o, -o, w + 2 * o, h + 2 * o}, cornerRadius + o, tinted(outlineColor), m);
    }
    const Rect faceRect = FaceRect(w, h);
    // Drawn at full height; the face then covers all but the strip at the bottom.
    if (rimColor.a > 0 && rimHeight > 0) Rounded(list, {0, 0, w, h}, cornerRadius, tinted(rimColor), m);
    Rounded(list, faceRect, cornerRadius, face, m);
    if (gloss > 0) {
        Color g{1, 1, 1, Clamp01(gloss) * face.a};
        // A 200 x 100 face gives an inset of 10 and a band of (10, 6, 180, 38). On a very narrow
        // face the width turns negative and Rounded draws nothing.
        const float inset = std::min(faceRect.w, faceRect.h) * 0.06f + 4;
        Rect band{inset, inset * 0.6f, faceRect.w - 2 * inset, faceRect.h * 0.38f};
        Rounded(list, band, cornerRadius - inset, g, m);
    }
}

}  // namespace eng
