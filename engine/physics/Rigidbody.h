// A 3D body (debris, city props). Dynamic bodies fall and get pushed; kinematic ones follow
// their transform. Setting the transform of a dynamic body teleports it on the next step.
// Angular velocity is in radians per second.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace eng {

// Force: applied over the next step (mass-dependent); Impulse: velocity changes at once by
// force / mass; VelocityChange: velocity changes at once by the value; Acceleration: like Force
// but independent of mass.
ENG_ENUM(ForceMode, Force, Impulse, VelocityChange, Acceleration)

struct Body3D;

class Rigidbody : public Component {
    ENG_COMPONENT(Rigidbody)

    float mass = 1;
    float drag = 0;  // velocity lost per second, like air resistance
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;

    void Reflect(FieldVisitor& v) override;

    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(Vec3 w);
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // Pushes the body away from `center`: the direction runs from `center` shifted down by
    // `upwardsModifier` to the body's centre of mass; the strength falls off linearly from
    // `force` at the centre to 0 at `radius` (nothing beyond it; radius 0: no falloff).
    void AddExplosionForce(float force, Vec3 center, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;
    void SetKinematic(bool on);
    void SetUseGravity(bool on);
    Vec3 position() const;
    bool hasBody() const { return *body_ != nullptr; }

    void OnCreate() override;

private:
    friend class Physics3D;
    Runtime<Body3D*> body_;
    Runtime<bool> registered_;
    Runtime<Vec3> pendingVelocity_;
};

}  // namespace eng
