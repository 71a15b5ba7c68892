/*
 * Turns a sprite, its pivot and the optional size into a quad for the draw list and into world
 * bounds. Both take their extent from DrawSize, so the bounds match what is drawn.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/render/Geometry.h"

namespace eng {

Vec2 SpriteRenderer::DrawSize() const {
    const Sprite* s = sprite.get();
    if (!s || s->pixelRect.w <= 0 || s->pixelRect.h <= 0) return {};
    const float ppu = s->pixelsPerUnit > 0 ? s->pixelsPerUnit : 100;
    const Vec2 native{s->pixelRect.w / ppu, s->pixelRect.h / ppu};
    if (size.x > 0 && size.y > 0) return size;
    // A native size of 2 by 1 with size.x = 4 gives a height of 4 * 1 / 2 = 2.
    if (size.x > 0) return {size.x, size.x * native.y / native.x};  // one side given: keep the aspect
    if (size.y > 0) return {size.y * native.x / native.y, size.y};
    return native;
}

void SpriteRenderer::Draw(DrawList& list, const RenderContext& ctx) {
    const Sprite* s = sprite.get();
    const Vec2 sz = DrawSize();
    if (!s || sz.x <= 0) return;
    // The pivot lands on local zero: pivot 0.5 and width 2 span -1 to 1. A flip starts from the
    // opposite edge with the axis negated, so the covered area stays the same.
    const float x0 = -s->pivot.x * sz.x, x1 = x0 + sz.x;
    const float y0 = -s->pivot.y * sz.y, y1 = y0 + sz.y;
    // The unit square (y down) onto the local quad, mirrored as asked.
    const Affine2 unit{flipX ? -sz.x : sz.x, 0, 0, flipY ? sz.y : -sz.y, flipX ? x1 : x0, flipY ? y0 : y1};
    list.SpriteQuad(*s, color, ctx.worldToScreen * LocalToWorld() * unit);
}

bool SpriteRenderer::GetWorldBounds(Rect& out) const {
    const Sprite* s = sprite.get();
    const Vec2 sz = DrawSize();
    if (!s || sz.x <= 0) return false;
    out = geom::TransformedBounds({-s->pivot.x * sz.x, -s->pivot.y * sz.y, sz.x, sz.y}, LocalToWorld());
    return true;
}

}  // namespace eng
