// An open chain of line segments through `points` (local space, around `offset`), solid from
// both sides and optionally rounded by `edgeRadius`. Fewer than two points give an error line
// and no shape.
#pragma once

#include "engine/physics/Collider2D.h"

namespace eng {

class EdgeCollider2D : public Collider2D {
    ENG_COMPONENT(EdgeCollider2D)

    std::vector<Vec2> points{{-0.5f, 0}, {0.5f, 0}};
    float edgeRadius = 0;

    void Reflect(FieldVisitor& v) override;
    void SetPoints(std::vector<Vec2> p) { points = std::move(p); }
    void LocalShapes(std::vector<Shape2D>& out) const override;

private:
    mutable Runtime<bool> reported_;  // the "too few points" error was written
};

}  // namespace eng
