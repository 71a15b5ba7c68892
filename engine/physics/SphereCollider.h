// A sphere of `radius` around `center` (local space); the radius grows with the largest scale axis.
#pragma once

#include "engine/physics/Collider.h"

namespace eng {

class SphereCollider : public Collider {
    ENG_COMPONENT(SphereCollider)

    Vec3 center;
    float radius = 0.5f;

    void Reflect(FieldVisitor& v) override;
    Shape3D WorldShape() const override;
};

}  // namespace eng
