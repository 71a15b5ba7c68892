// A rectangle of `size` around `offset`, optionally rounded by `edgeRadius`.
#pragma once

#include "engine/physics/Collider2D.h"

namespace eng {

class BoxCollider2D : public Collider2D {
    ENG_COMPONENT(BoxCollider2D)

    Vec2 size{1, 1};
    float edgeRadius = 0;

    void Reflect(FieldVisitor& v) override;
    // Same as writing the fields; both take effect on the next physics step.
    void SetSize(Vec2 s) { size = s; }
    void SetEdgeRadius(float r) { edgeRadius = r; }
    void LocalShapes(std::vector<Shape2D>& out) const override;

protected:
    Vec2 LocalCenter() const override { return offset; }
};

}  // namespace eng
