/*
 * Turns a local centre and radius into a world-space sphere and hands both fields to a visitor.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace eng {

void SphereCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    v("center", center);
    v("radius", radius);
}

Shape3D SphereCollider::WorldShape() const {
    Shape3D s;
    s.kind = Shape3D::Kind::Sphere;
    const Transform& t = transform();
    Vec3 scale = t.lossyScale();
    s.center = t.TransformPoint(center);
    s.rotation = t.rotation();
    // Absolute values keep mirrored scales positive: radius 0.5 under scale (1, -3, 2) gives 1.5.
    s.radius = std::fabs(radius) * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return s;
}

}  // namespace eng
