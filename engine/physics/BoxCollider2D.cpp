#include "engine/physics/BoxCollider2D.h"

#include <cmath>

namespace eng {

void BoxCollider2D::Reflect(FieldVisitor& v) {
    Collider2D::Reflect(v);
    v("size", size);
    v("edgeRadius", edgeRadius);
}

void BoxCollider2D::LocalShapes(std::vector<Shape2D>& out) const {
    // Fills the list in place so a list reused every step keeps its storage.
    float hx = std::fabs(size.x) * 0.5f, hy = std::fabs(size.y) * 0.5f;
    out.resize(1);
    Shape2D& s = out[0];
    s.kind = Shape2D::Kind::Polygon;
    s.radius = std::max(0.0f, edgeRadius);
    s.points.assign(
        {offset + Vec2{-hx, -hy}, offset + Vec2{hx, -hy}, offset + Vec2{hx, hy}, offset + Vec2{-hx, hy}});
}

}  // namespace eng
