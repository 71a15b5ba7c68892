// Storage for the Box2D shape built from a Shape2D (internal to the physics module).
#pragma once

#include <box2d/box2d.h>

#include "engine/physics/Shape2D.h"

namespace eng {

struct B2ShapeBuffer {
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2EdgeShape edge;
};

inline b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}
inline Vec2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

}  // namespace eng
