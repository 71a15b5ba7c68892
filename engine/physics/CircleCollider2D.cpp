#include "engine/physics/CircleCollider2D.h"

#include <cmath>

namespace eng {

void CircleCollider2D::Reflect(FieldVisitor& v) {
    Collider2D::Reflect(v);
    v("radius", radius);
}

void CircleCollider2D::LocalShapes(std::vector<Shape2D>& out) const {
    out.clear();
    Shape2D s;
    s.kind = Shape2D::Kind::Circle;
    s.radius = std::fabs(radius);
    s.points = {offset};
    out.push_back(std::move(s));
}

}  // namespace eng
