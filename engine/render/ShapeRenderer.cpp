/*
 * Draws a flat shape around the object's origin, or through its own points, by joining the local
 * map with the camera's and queuing primitives in the draw list. An outline is queued before the
 * fill so that the fill covers its inner edge. Lines and rings widen their own stroke for it,
 * while the other shapes take their path from EdgePoints. LocalBounds measures the shape with its
 * outline, and GetWorldBounds maps that for culling.
 */
#include "engine/render/ShapeRenderer.h"

#include <cmath>

#include "engine/render/Geometry.h"

namespace eng {

Rect ShapeRenderer::LocalBounds() const {
    const float w = std::fabs(size.x), h = std::fabs(size.y);
    Rect r;
    switch (shape) {
        case Shape::Circle:
        case Shape::Ring:
            // Circles and rings use the width alone: a size of (2, 5) gives a 2 by 2 box.
            r = {-0.5f * w, -0.5f * w, w, w};
            break;
        case Shape::Polygon:
        case Shape::Line: {
            // Without points the box is a flat strip, matching the segment Draw falls back to for
            // a line.
            if (points.empty()) {
                r = {-0.5f * w, 0, w, 0};
                break;
            }
            Vec2 lo = points[0], hi = points[0];
            for (const Vec2& p : points) {
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
            }
            r = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
            break;
        }
        default:
            r = {-0.5f * w, -0.5f * h, w, h};
    }
    // A line reaches half its thickness to each side, the outline its full width: thickness 0.4
    // and outline 0.1 grow the box by 0.3.
    float grow = std::max(0.0f, outlineWidth) + (shape == Shape::Line ? 0.5f * std::fabs(thickness) : 0);
    return {r.x - grow, r.y - grow, r.w + 2 * grow, r.h + 2 * grow};
}

std::vector<Vec2> ShapeRenderer::EdgePoints(float pixelsPerUnit) const {
    const float w = std::fabs(size.x), h = std::fabs(size.y);
    const Rect box{-0.5f * w, -0.5f * h, w, h};
    // A corner is a quarter turn, so it takes a quarter of the full circle's segments, but at
    // least two.
    auto perCorner = [&](float r) { return std::max(2, geom::SegmentsForRadius(r * pixelsPerUnit) / 4); };
    switch (shape) {
        case Shape::Rect:
            return geom::RoundedRectPoints(box, 0, 1);
        case Shape::RoundedRect:
            return geom::RoundedRectPoints(box, cornerRadius, perCorner(cornerRadius));
        case Shape::Capsule: {
            float r = 0.5f * std::min(w, h);
            return geom::RoundedRectPoints(box, r, perCorner(r));
        }
        case Shape::Circle:
        case Shape::Ring:
            return geom::EllipsePoints({0, 0}, {0.5f * w, 0.5f * w},
                                       geom::SegmentsForRadius(0.5f * w * pixelsPerUnit));
        case Shape::Ellipse:
            return geom::EllipsePoints({0, 0}, {0.5f * w, 0.5f * h},
                                       geom::SegmentsForRadius(0.5f * std::max(w, h) * pixelsPerUnit));
        case Shape::Polygon:
            return points;
        case Shape::Line:
            break;
    }
    return {};
}

void ShapeRenderer::Draw(DrawList& list, const RenderContext& ctx) {
    const Affine2 m = ctx.worldToScreen * LocalToWorld();
    const float ppu = geom::MaxScaleOf(m);  // screen pixels per local unit
    // Stops on a collapsed or NaN scale before the division below.
    if (!(ppu > 0)) return;
    const float w = std::fabs(size.x), h = std::fabs(size.y);
    const float outline = std::max(0.0f, outlineWidth);
    const float onePixel = 1.0f / ppu;

    if (shape == Shape::Line) {
        std::vector<Vec2> pts =
            points.size() >= 2 ? points : std::vector<Vec2>{{-0.5f * w, 0}, {0.5f * w, 0}};
        // The outline shows on both sides: thickness 0.2 with outline 0.05 draws a 0.3 stroke
        // under the 0.2 one.
        if (outline > 0) list.Polyline(pts, std::fabs(thickness) + 2 * outline, outlineColor, m);
        list.Polyline(pts, std::fabs(thickness), color, m);
        return;
    }
    if (shape == Shape::Ring) {
        // Capping the band at the outer radius keeps the inner one from going negative. Width 2
        // and thickness 0.4 give a centre line at 0.8, so the band runs from 0.6 to 1.
        const float outer = 0.5f * w, band = std::min(std::fabs(thickness), outer);
        if (outline > 0) list.Ring({0, 0}, outer - 0.5f * band, band + 2 * outline, outlineColor, m);
        list.Ring({0, 0}, outer - 0.5f * band, band, color, m);
        return;
    }
    // The outline reaches a pixel under the fill so no seam shows between them.
    if (outline > 0) list.Outline(EdgePoints(ppu), -onePixel, outline, outlineColor, m);
    const Rect box{-0.5f * w, -0.5f * h, w, h};
    switch (shape) {
        case Shape::Rect:
            list.FillRect(box, color, m);
            break;
        case Shape::RoundedRect:
            list.FillRoundedRect(box, cornerRadius, color, m);
            break;
        case Shape::Capsule:
            list.FillRoundedRect(box, 0.5f * std::min(w, h), color, m);
            break;
        case Shape::Circle:
            list.FillCircle({0, 0}, 0.5f * w, color, m);
            break;
        case Shape::Ellipse:
            list.FillEllipse({0, 0}, {0.5f * w, 0.5f * h}, color, m);
            break;
        case Shape::Polygon:
            list.FillPolygon(points, color, m);
            break;
        case Shape::Line:
        case Shape::Ring:
            break;
    }
}

bool ShapeRenderer::GetWorldBounds(Rect& out) const {
    out = geom::TransformedBounds(LocalBounds(), LocalToWorld());
    return true;
}

}  // namespace eng
