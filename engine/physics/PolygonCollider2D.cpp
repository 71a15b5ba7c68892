/*
 * Turns the outline of a polygon collider into convex shapes for physics. The outline is shifted
 * by the offset and decomposed, and the outcome is kept with the inputs it came from, so an
 * unchanged collider gets a plain copy.
 */
#include "engine/physics/PolygonCollider2D.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng {

void PolygonCollider2D::Reflect(FieldVisitor& v) {
    Collider2D::Reflect(v);
    v("points", points);
}

void PolygonCollider2D::LocalShapes(std::vector<Shape2D>& out) const {
    Split& split = *split_;
    if (split.valid && split.offset == offset && split.points == points) {
        out = split.shapes;
        return;
    }
    split.valid = false;
    out.clear();
    std::vector<Vec2> outline;
    outline.reserve(points.size());
    for (Vec2 p : points)
        outline.push_back(p + offset);
    std::vector<std::vector<Vec2>> pieces;
    if (!DecomposePolygon(outline, pieces)) {
        // Only the points are compared, so changing the offset of a broken outline splits it again
        // without a second error line.
        if (!*hasReported_ || *reported_ != points) {
            *hasReported_ = true;
            *reported_ = points;
            Log::Error(
                "PolygonCollider2D on '" + (gameObject() ? gameObject()->name() : std::string("?")) +
                "': the outline needs at least three corners and must not cross itself; it has no shape");
        }
    } else {
        for (auto& piece : pieces) {
            Shape2D s;
            s.kind = Shape2D::Kind::Polygon;
            s.points = std::move(piece);
            out.push_back(std::move(s));
        }
    }
    // A failure is kept too, as an empty list, so a broken outline is not split again on each
    // request.
    split.valid = true;
    split.points = points;
    split.offset = offset;
    split.shapes = out;
}

}  // namespace eng
