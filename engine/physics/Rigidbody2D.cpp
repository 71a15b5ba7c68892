/*
 * Wraps a Box2D body, converting between degrees outside and radians inside. Reads and pushes
 * synchronise physics first and only then look at the body, since the sync can change whether
 * there is one. Without a body, velocities are kept as pending values and read back from there,
 * position and rotation come from the transform, and forces, impulses and torques are lost.
 */
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"

namespace eng {

namespace {
// Brings the body up to date with the scene before it is read or pushed.
void Refresh() {
    if (Physics2D* p = Physics2D::Instance()) p->Sync();
}
b2Vec2 B(Vec2 v) {
    return {v.x, v.y};
}
}  // namespace

void Rigidbody2D::Reflect(FieldVisitor& v) {
    v("bodyType", bodyType);
    v("mass", mass);
    v("gravityScale", gravityScale);
    v("linearDrag", linearDrag);
    v("angularDrag", angularDrag);
    v("freezeRotation", freezeRotation);
    v("simulated", simulated);
    v("isBullet", isBullet);
}

void Rigidbody2D::OnCreate() {
    if (Physics2D* p = Physics2D::Instance()) p->Register(this);
}

Vec2 Rigidbody2D::velocity() const {
    Refresh();
    if (b2Body* b = state_->body) return {b->GetLinearVelocity().x, b->GetLinearVelocity().y};
    return state_->pendingVelocity;
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    Refresh();
    if (b2Body* b = state_->body)
        b->SetLinearVelocity(B(v));
    else
        state_->pendingVelocity = v;
}

float Rigidbody2D::angularVelocity() const {
    Refresh();
    if (b2Body* b = state_->body) return b->GetAngularVelocity() * kRad2Deg;
    // The pending value is stored in degrees, as SetAngularVelocity received it, so it needs no
    // conversion.
    return state_->pendingAngular;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    Refresh();
    // With rotation frozen the call is dropped altogether; no pending value is stored either.
    if (freezeRotation) return;
    if (b2Body* b = state_->body)
        b->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
    else
        state_->pendingAngular = degreesPerSecond;
}

void Rigidbody2D::AddForce(Vec2 force) {
    Refresh();
    // The last argument wakes a sleeping body, which would otherwise ignore the force.
    if (b2Body* b = state_->body) b->ApplyForceToCenter(B(force), true);
}

void Rigidbody2D::AddImpulse(Vec2 impulse) {
    Refresh();
    if (b2Body* b = state_->body) b->ApplyLinearImpulseToCenter(B(impulse), true);
}

void Rigidbody2D::AddTorque(float torque) {
    Refresh();
    if (b2Body* b = state_->body) b->ApplyTorque(torque, true);
}

void Rigidbody2D::SetSimulated(bool on) {
    simulated = on;
    Refresh();
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    bodyType = type;
    Refresh();
}

void Rigidbody2D::SetMass(float m) {
    mass = m;
    Refresh();
}

void Rigidbody2D::MovePosition(Vec2 target) {
    // Only records the target, without a sync, so position() does not change through this call
    // itself. A second call before the target is used replaces the first.
    state_->moveTarget = target;
}

Vec2 Rigidbody2D::position() const {
    Refresh();
    if (b2Body* b = state_->body) return {b->GetPosition().x, b->GetPosition().y};
    if (!gameObject()) return {};
    Vec3 p = transform().position();
    return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
    Refresh();
    // Box2D does not wrap the angle, so after several turns the result can lie outside 0 to 360.
    if (b2Body* b = state_->body) return b->GetAngle() * kRad2Deg;
    return gameObject() ? transform().eulerAngles().z : 0.0f;
}

}  // namespace eng
