// Vector art drawn at the object's placement, centred on its position, in local units:
//   Rect, RoundedRect (cornerRadius), Ellipse: `size` is the full width and height;
//   Circle: diameter size.x;  Capsule: a rect of `size` with fully rounded short ends;
//   Ring: diameter size.x, band `thickness` wide on the inside of that circle;
//   Polygon: `points` (a simple polygon, concave allowed);
//   Line: polyline through `points`, `thickness` wide (without points: a segment size.x long
//   along local x).
// With outlineWidth > 0 an outline of `outlineColor` runs outside the edge (on both sides of a
// line).
#pragma once

#include <vector>

#include "engine/render/Renderer.h"

namespace eng {

ENG_ENUM(Shape, Rect, RoundedRect, Circle, Ellipse, Polygon, Capsule, Line, Ring)

class ShapeRenderer : public Renderer {
    ENG_COMPONENT(ShapeRenderer)

    Shape shape = Shape::Rect;
    Vec2 size{1, 1};
    float cornerRadius = 0.1f;
    std::vector<Vec2> points;
    Color outlineColor = Color::Black();
    float outlineWidth = 0;
    float thickness = 0.1f;

    void Reflect(FieldVisitor& v) override {
        Renderer::Reflect(v);
        v("shape", shape);
        v("size", size);
        v("cornerRadius", cornerRadius);
        v("points", points);
        v("color", color);
        v("outlineColor", outlineColor);
        v("outlineWidth", outlineWidth);
        v("thickness", thickness);
    }

    // The shape's edge as a closed outline in local units (empty for Line), with enough points
    // for `pixelsPerUnit` screen pixels per local unit.
    std::vector<Vec2> EdgePoints(float pixelsPerUnit) const;
    void Draw(DrawList& list, const RenderContext& ctx) override;
    bool GetWorldBounds(Rect& out) const override;

private:
    Rect LocalBounds() const;
};

}  // namespace eng
