#include "engine/physics/BoxCollider2D.h"

#include <cmath>

namespace eng {

void BoxCollider2D::Reflect(FieldVisitor& v) {
    Collider2D::Reflect(v);
    v("size", size);
    v("edgeRadius", edgeRadius);
}

void BoxCollider2D::LocalShapes(std::vector<Shape2D>& out) const {
    out.clear();
    float hx = std::fabs(size.x) * 0.5f, hy = std::fabs(size.y) * 0.5f;
    Shape2D s;
    s.kind = Shape2D::Kind::Polygon;
    s.radius = std::max(0.0f, edgeRadius);
    s.points = {offset + Vec2{-hx, -hy}, offset + Vec2{hx, -hy}, offset + Vec2{hx, hy},
                offset + Vec2{-hx, hy}};
    out.push_back(std::move(s));
}

}  // namespace eng
