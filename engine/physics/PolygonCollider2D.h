// A polygon through `points` (local space, around `offset`). Concave outlines are split into
// convex pieces; an outline that crosses itself or has fewer than three corners gives an error
// line and no shape.
#pragma once

#include "engine/core/Component.h"
#include "engine/physics/Collider2D.h"

namespace eng {

class PolygonCollider2D : public Collider2D {
    ENG_COMPONENT(PolygonCollider2D)

    std::vector<Vec2> points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};

    void Reflect(FieldVisitor& v) override;
    void SetPoints(std::vector<Vec2> p) { points = std::move(p); }
    void LocalShapes(std::vector<Shape2D>& out) const override;

private:
    // The last outline reported as broken, so the error is written once per outline.
    mutable Runtime<std::vector<Vec2>> reported_;
    mutable Runtime<bool> hasReported_;
    // The pieces of the last outline split, reused while `points` and `offset` stay the same
    // (physics asks for the shapes every step).
    struct Split {
        bool valid = false;
        std::vector<Vec2> points;
        Vec2 offset;
        std::vector<Shape2D> shapes;
    };
    mutable Runtime<Split> split_;
};

}  // namespace eng
