#include "engine/physics/CircleCollider2D.h"

#include <cmath>

namespace eng {

void CircleCollider2D::Reflect(FieldVisitor& v) {
    Collider2D::Reflect(v);
    v("radius", radius);
}

void CircleCollider2D::LocalShapes(std::vector<Shape2D>& out) const {
    // Fills the list in place so a list reused every step keeps its storage.
    out.resize(1);
    Shape2D& s = out[0];
    s.kind = Shape2D::Kind::Circle;
    s.radius = std::fabs(radius);
    s.points.assign(1, offset);
}

}  // namespace eng
