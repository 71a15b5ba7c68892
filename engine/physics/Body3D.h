// Bullet objects behind a Rigidbody and behind a static 3D collider (internal to the physics module).
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace eng {

// One solid shape of a body, in the body's space.
struct ChildShape3D {
    Shape3D::Kind kind = Shape3D::Kind::Box;
    Vec3 center;
    Quat rotation;
    Vec3 halfExtents;
    float radius = 0;
};

struct Body3D {
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<std::unique_ptr<btCollisionShape>> children;
    std::vector<ChildShape3D> built;
    bool inWorld = false;
    bool kinematic = false;
    bool useGravity = true;
    float mass = 0, drag = -1, angularDrag = -1;
    int layer = 0;
    uint64_t version = 0;
    btTransform last;  // where the body was last placed or written back
};

struct StaticCollider3D {
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btCollisionShape> shape;
    Shape3D built;  // world shape when placed
    int layer = 0;
};

inline btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
    return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
            static_cast<float>(q.w())};
}

}  // namespace eng
