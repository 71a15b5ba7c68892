// What a component learns when one of its solid 2D colliders starts touching another.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Collider2D;
class GameObject;
class Rigidbody2D;

struct Collision2D {
    Collider2D* collider = nullptr;       // the other collider
    Collider2D* otherCollider = nullptr;  // this side's collider
    GameObject* gameObject = nullptr;     // the other collider's object
    Rigidbody2D* rigidbody = nullptr;     // the body the other collider sits on (none when static)
    Vec2 relativeVelocity;                // velocity of the other side minus this side's, at impact
    std::vector<Vec2> contacts;           // contact points in world space
    Vec2 normal;                          // unit normal pointing from the other collider towards this one
};

}  // namespace eng
