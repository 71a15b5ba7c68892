// Base of the 3D colliders. Like the 2D ones they take part in physics while live; they move
// with the Rigidbody on their object or the nearest ancestor, or stay static without one.
// Shapes follow the world scale. Triggers have no physical response but are found by queries.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Rigidbody;
struct StaticCollider3D;

// A collider's shape in world space.
struct Shape3D {
    enum class Kind { Box, Sphere };
    Kind kind = Kind::Box;
    Vec3 center;
    Quat rotation;
    Vec3 halfExtents;  // boxes
    float radius = 0;  // spheres
};

class Collider : public Component {
    ENG_COMPONENT_BASE(Collider)

    bool isTrigger = false;

    void Reflect(FieldVisitor& v) override;

    // The Rigidbody this collider moves with (its own object's or the nearest ancestor's).
    Rigidbody* attachedRigidbody() const;
    virtual Shape3D WorldShape() const = 0;

    void OnCreate() override;

private:
    friend class Physics3D;
    struct State {
        StaticCollider3D* fixed = nullptr;  // own static object when no Rigidbody carries it
        bool registered = false;
    };
    Runtime<State> state_;
};

}  // namespace eng
