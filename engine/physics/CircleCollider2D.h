// A circle of `radius` around `offset`.
#pragma once

#include "engine/physics/Collider2D.h"

namespace eng {

// Describes itself as one circle centred on `offset`; SetRadius only stores the value, which the
// next LocalShapes call reads as an absolute.
class CircleCollider2D : public Collider2D {
    ENG_COMPONENT(CircleCollider2D)

    float radius = 0.5f;

    void Reflect(FieldVisitor& v) override;
    void SetRadius(float r) { radius = r; }
    void LocalShapes(std::vector<Shape2D>& out) const override;

protected:
    Vec2 LocalCenter() const override { return offset; }
};

}  // namespace eng
