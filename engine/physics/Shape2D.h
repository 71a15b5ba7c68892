// Plain 2D shape outlines shared by the colliders and the 2D physics module: colliders describe
// their shapes in their own local space, the module maps them into body or world space, compares
// them to notice size changes, and turns them into Box2D shapes.
#pragma once

#include <vector>

#include "engine/core/Math.h"

class b2Shape;

namespace eng {

class Transform;

struct Shape2D {
    enum class Kind { Circle, Polygon, Segment };
    Kind kind = Kind::Polygon;
    std::vector<Vec2> points;  // circle: the centre; polygon: convex outline (3..8); segment: 2 ends
    float radius = 0;          // circle radius, or the rounding of a polygon or segment
};

// Placement of a scene object in the 2D world: position, angle of its x axis (radians) and
// whether it is seen from behind (turned half way round y or x), which mirrors it.
struct Pose2D {
    Vec2 position;
    float angle = 0;
    bool mirrored = false;
};
Pose2D PoseOf(const Transform& t);

// Maps points of one object's local space into world space or into the space of a body.
class ShapeFrame {
public:
    static ShapeFrame World(const Transform& t);
    static ShapeFrame Body(const Transform& t, const Pose2D& body);
    Vec2 Map(Vec2 local) const;
    float radiusScale() const { return radiusScale_; }

private:
    const Transform* t_ = nullptr;
    Vec2 origin_;
    float cos_ = 1, sin_ = 0;
    bool toBody_ = false;
    float radiusScale_ = 1;
};

// Maps local shapes through a frame (radii grow with the larger scale axis).
void MapShapes(const std::vector<Shape2D>& local, const ShapeFrame& frame, std::vector<Shape2D>& out);
bool SameShapes(const std::vector<Shape2D>& a, const std::vector<Shape2D>& b, float tolerance);
// World box of the shapes; false when there are none.
bool ShapesBounds(const std::vector<Shape2D>& shapes, Rect& out);

// Splits a simple outline into convex pieces of at most 8 corners. Returns false when the outline
// has fewer than three distinct corners or crosses itself.
bool DecomposePolygon(const std::vector<Vec2>& outline, std::vector<std::vector<Vec2>>& pieces);

// Room for one Box2D shape of any kind.
struct B2ShapeBuffer;
// Builds the Box2D shape of `s`, or returns nullptr when it is too small to simulate.
// `forContacts` adds Box2D's contact skin; queries use the exact outline.
const b2Shape* ToB2Shape(const Shape2D& s, bool forContacts, B2ShapeBuffer& buffer);

}  // namespace eng
