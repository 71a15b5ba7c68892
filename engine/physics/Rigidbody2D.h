// A 2D body that moves its object (and the colliders on it and its children) by physics.
// Dynamic bodies fall and get pushed; kinematic ones move only by velocity or by their
// transform; static ones stay. Setting the object's transform teleports the body on the next
// step. Angles are degrees, angular velocity degrees per second.
#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

class b2Body;

namespace eng {

ENG_ENUM(RigidbodyType2D, Dynamic, Kinematic, Static)

class Physics2D;

class Rigidbody2D : public Component {
    ENG_COMPONENT(Rigidbody2D)

    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    float mass = 1;  // above 0; the body's mass whatever the collider sizes
    float gravityScale = 1;
    float linearDrag = 0;
    float angularDrag = 0.05f;
    bool freezeRotation = false;
    bool simulated = true;  // off: no contacts, no motion
    bool isBullet = false;  // continuous collision against other moving bodies

    void Reflect(FieldVisitor& v) override;

    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    // Force at the centre of mass, applied over the next step.
    void AddForce(Vec2 force);
    // Impulse at the centre of mass: the velocity changes at once by impulse / mass.
    void AddImpulse(Vec2 impulse);
    void AddTorque(float torque);
    void SetSimulated(bool on);
    void SetBodyType(RigidbodyType2D type);
    void SetMass(float m);
    // Moves the body to `target` during the next step. Kinematic bodies sweep there (pushing
    // what is in the way) when it is less than 1.8 units away; others, and longer moves, are
    // placed there.
    void MovePosition(Vec2 target);
    Vec2 position() const;
    float rotation() const;
    bool hasBody() const { return state_->body != nullptr; }

    void OnCreate() override;

private:
    friend class Physics2D;
    struct Applied {
        RigidbodyType2D type = RigidbodyType2D::Dynamic;
        float mass = 0, gravityScale = 0, linearDrag = 0, angularDrag = 0;
        bool freezeRotation = false, simulated = true, isBullet = false;
    };
    struct State {
        b2Body* body = nullptr;
        Applied applied;
        uint64_t version = 0;  // transform version the body was last matched with
        Vec2 lastPos;
        float lastAngle = 0;  // radians, world angle of the object's x axis
        bool massDirty = false;
        bool registered = false;
        std::optional<Vec2> moveTarget;
        bool restoreVelocity = false;
        Vec2 savedVelocity;
        Vec2 pendingVelocity;  // set before the body exists
        float pendingAngular = 0;
    };
    mutable Runtime<State> state_;
};

}  // namespace eng
