/*
 * Answers geometry questions for the concrete colliders from the shapes their LocalShapes gives:
 * the shapes are mapped through the transform into world space, and the bounds and point test read
 * the result. Everything is worked out anew on each call, so a moved object gives current answers
 * without waiting for a physics step. OnCreate hands the collider to the physics module, which
 * makes its fixtures later.
 */
#include "engine/physics/Collider2D.h"

#include <box2d/box2d.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/Shape2DBox2D.h"

namespace eng {

namespace {
uint64_t NextStamp() {
    static uint64_t next = 0;
    return ++next;
}
}  // namespace

Collider2D::Stamp::Stamp() : value(NextStamp()) {}
// A copy takes a new number, because pair keys and ties in queries need every collider to have its
// own.
Collider2D::Stamp::Stamp(const Stamp&) : value(NextStamp()) {}

void Collider2D::Reflect(FieldVisitor& v) {
    v("isTrigger", isTrigger);
    v("offset", offset);
    v("friction", friction);
    v("bounciness", bounciness);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return GetComponentInParent<Rigidbody2D>();
}

void Collider2D::WorldShapes(std::vector<Shape2D>& out) const {
    out.clear();
    if (!gameObject()) return;
    std::vector<Shape2D> local;
    LocalShapes(local);
    MapShapes(local, ShapeFrame::World(transform()), out);
}

Vec2 Collider2D::LocalCenter() const {
    std::vector<Shape2D> local;
    LocalShapes(local);
    Rect r;
    return ShapesBounds(local, r) ? r.Center() : offset;
}

Vec2 Collider2D::WorldCenter() const {
    if (!gameObject()) return LocalCenter();
    Vec2 c = LocalCenter();
    Vec3 w = transform().TransformPoint({c.x, c.y, 0});
    return {w.x, w.y};
}

Rect Collider2D::Bounds() const {
    std::vector<Shape2D> shapes;
    WorldShapes(shapes);
    Rect r;
    // Without shapes the box shrinks to zero size at the centre.
    if (!ShapesBounds(shapes, r)) {
        Vec2 c = WorldCenter();
        r = {c.x, c.y, 0, 0};
    }
    return r;
}

bool Collider2D::OverlapPoint(Vec2 world) const {
    std::vector<Shape2D> shapes;
    WorldShapes(shapes);
    b2CircleShape point;
    point.m_p = ToB2(world);
    point.m_radius = 0;
    b2Transform id;
    id.SetIdentity();
    for (const Shape2D& s : shapes) {
        // A segment without a radius has no inside.
        if (s.kind == Shape2D::Kind::Segment && s.radius <= 0) continue;
        B2ShapeBuffer buf;
        if (const b2Shape* shape = ToB2Shape(s, false, buf);
            shape && b2TestOverlap(&point, 0, shape, 0, id, id))
            return true;
    }
    return false;
}

void Collider2D::OnCreate() {
    if (Physics2D* p = Physics2D::Instance()) p->Register(this);
}

}  // namespace eng
