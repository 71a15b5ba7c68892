/*
 * Exposes the box's fields to reflection and computes its world shape from the current transform
 * on each call.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace eng {

void BoxCollider::Reflect(FieldVisitor& v) {
    Collider::Reflect(v);
    v("center", center);
    v("size", size);
}

Shape3D BoxCollider::WorldShape() const {
    Shape3D s;
    s.kind = Shape3D::Kind::Box;
    const Transform& t = transform();
    Vec3 scale = t.lossyScale();
    s.center = t.TransformPoint(center);
    s.rotation = t.rotation();
    // The absolute value keeps mirrored objects valid: size 2 at scale -3 gives a half extent of
    // 3.
    s.halfExtents = {std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f,
                     std::fabs(size.z * scale.z) * 0.5f};
    return s;
}

}  // namespace eng
