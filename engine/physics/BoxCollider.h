// A box of `size` around `center` (local space).
#pragma once

#include "engine/physics/Collider.h"

namespace eng {

class BoxCollider : public Collider {
    ENG_COMPONENT(BoxCollider)

    Vec3 center;
    Vec3 size{1, 1, 1};

    void Reflect(FieldVisitor& v) override;
    Shape3D WorldShape() const override;
};

}  // namespace eng
