/*
 * Turns a chain of points into one segment shape per neighbouring pair, so four points give three
 * shapes, all with the same radius, which is never below zero.
 */
#include "engine/physics/EdgeCollider2D.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng {

void EdgeCollider2D::Reflect(FieldVisitor& v) {
    Collider2D::Reflect(v);
    v("points", points);
    v("edgeRadius", edgeRadius);
}

void EdgeCollider2D::LocalShapes(std::vector<Shape2D>& out) const {
    if (points.size() < 2) {
        out.clear();
        // Physics asks for the shapes on every sync, so the flag holds the error to one line until
        // the chain has enough points again.
        if (!*reported_)
            Log::Error("EdgeCollider2D on '" + (gameObject() ? gameObject()->name() : std::string("?")) +
                       "': needs at least two points; it has no shape");
        *reported_ = true;
        return;
    }
    *reported_ = false;
    // Fills the list in place so a list reused every step keeps its storage.
    out.resize(points.size() - 1);
    for (size_t i = 1; i < points.size(); ++i) {
        Shape2D& s = out[i - 1];
        s.kind = Shape2D::Kind::Segment;
        s.radius = std::max(0.0f, edgeRadius);
        s.points.assign({points[i - 1] + offset, points[i] + offset});
    }
}

}  // namespace eng
