#include "engine/render/TextRenderer.h"

#include "engine/render/Geometry.h"

namespace eng {
namespace {
// Text is measured at this many raster pixels per world unit.
constexpr float kMeasureScale = 100;
}  // namespace

std::shared_ptr<Font> TextRenderer::UsedFont() const {
    return font ? font.shared() : Font::Default();
}

Vec2 TextRenderer::TextSize() const {
    auto f = UsedFont();
    if (!f || text.empty()) return {};
    return f->Measure(fontSize * kMeasureScale, text) / kMeasureScale;
}

void TextRenderer::Draw(DrawList& list, const RenderContext& ctx) {
    if (text.empty() || !(fontSize > 0)) return;
    auto f = UsedFont();
    if (!f) return;
    // Local space with y down, so the draw list's text box reads like a screen box.
    const Affine2 m = ctx.worldToScreen * LocalToWorld() * Affine2::Scale({1, -1});
    const Rect box{0, 0, 0, 0};
    if (outlineWidth > 0) {
        const Color oc = outlineColor.WithAlpha(outlineColor.a * color.a);
        const float d = outlineWidth, k = 0.7071f * outlineWidth;
        for (Vec2 o : {Vec2{d, 0}, Vec2{-d, 0}, Vec2{0, d}, Vec2{0, -d}, Vec2{k, k}, Vec2{-k, k}, Vec2{k, -k},
                       Vec2{-k, -k}})
            list.Text(f, fontSize, text, {o.x, o.y, 0, 0}, alignment, oc, m);
    }
    list.Text(f, fontSize, text, box, alignment, color, m);
}

}  // namespace eng
