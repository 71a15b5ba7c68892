/*
 * Passes reads and pushes on to the Bullet body that the physics module attaches to the component.
 * They first synchronise physics with the scene, because that can make or remove the body, so
 * body_ is looked at only afterwards. While there is no body, a linear velocity is stored for
 * later and forces are dropped. Kinematic bodies ignore velocities and forces set here.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Body3D.h"
#include "engine/physics/Physics3D.h"

namespace eng {

namespace {
void Refresh() {
    if (Physics3D* p = Physics3D::Instance()) p->Sync();
}
}  // namespace

void Rigidbody::Reflect(FieldVisitor& v) {
    v("mass", mass);
    v("drag", drag);
    v("angularDrag", angularDrag);
    v("useGravity", useGravity);
    v("isKinematic", isKinematic);
}

void Rigidbody::OnCreate() {
    if (Physics3D* p = Physics3D::Instance()) p->Register(this);
}

Vec3 Rigidbody::velocity() const {
    Refresh();
    if (Body3D* b = *body_) return FromBt(b->body->getLinearVelocity());
    return *pendingVelocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
    Refresh();
    if (Body3D* b = *body_) {
        if (b->kinematic) return;
        b->body->setLinearVelocity(ToBt(v));
        // Bullet does not wake a sleeping body when its velocity is set, so without this the new
        // velocity would have no effect on one.
        b->body->activate(true);
    } else {
        *pendingVelocity_ = v;
    }
}

Vec3 Rigidbody::angularVelocity() const {
    Refresh();
    if (Body3D* b = *body_) return FromBt(b->body->getAngularVelocity());
    return {};
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
    Refresh();
    if (Body3D* b = *body_; b && !b->kinematic) {
        b->body->setAngularVelocity(ToBt(w));
        b->body->activate(true);
    }
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    Refresh();
    Body3D* b = *body_;
    if (!b || b->kinematic) return;
    btRigidBody* body = b->body.get();
    // Recovers the mass from its inverse. Bullet uses an inverse of 0 for bodies that forces
    // cannot move; m is then 0 instead of a division by zero.
    const float m = body->getInvMass() > 0 ? 1.0f / static_cast<float>(body->getInvMass()) : 0.0f;
    switch (mode) {
        case ForceMode::Force:
            body->applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            // Bullet divides a force by the mass, so multiplying first cancels it: acceleration 3
            // on mass 2 applies force 6, which gives 3 again.
            body->applyCentralForce(ToBt(force * m));
            break;
        case ForceMode::Impulse:
            body->applyCentralImpulse(ToBt(force));
            break;
        case ForceMode::VelocityChange:
            body->setLinearVelocity(body->getLinearVelocity() + ToBt(force));
            break;
    }
    body->activate(true);
}

void Rigidbody::AddExplosionForce(float force, Vec3 center, float radius, float upwardsModifier,
                                  ForceMode mode) {
    Refresh();
    Body3D* b = *body_;
    if (!b || b->kinematic) return;
    Vec3 com = FromBt(b->body->getCenterOfMassPosition());
    float dist = Vec3::Distance(com, center);
    float scale = 1;
    if (radius > 0) {
        if (dist > radius) return;
        // With force 10 and radius 4, a centre of mass 1 unit away gets scale 0.75 and so 7.5. The
        // distance is taken from the real centre, not the lowered one.
        scale = 1 - dist / radius;
    }
    Vec3 from = center - Vec3{0, upwardsModifier, 0};
    Vec3 dir = (com - from).Normalized();
    // A centre of mass right on the lowered point gives no direction, so the push goes straight
    // up.
    if (dir.SqrLength() == 0) dir = {0, 1, 0};
    AddForce(dir * (force * scale), mode);
}

void Rigidbody::Sleep() {
    Refresh();
    if (Body3D* b = *body_; b && !b->kinematic) {
        b->body->setLinearVelocity(btVector3(0, 0, 0));
        b->body->setAngularVelocity(btVector3(0, 0, 0));
        b->body->setActivationState(ISLAND_SLEEPING);
        // Bullet wakes bodies that were moving a moment ago; count it as resting long enough.
        b->body->setDeactivationTime(10);
    }
}

void Rigidbody::WakeUp() {
    Refresh();
    if (Body3D* b = *body_; b && !b->kinematic) b->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
    Refresh();
    Body3D* b = *body_;
    return b && !b->kinematic && b->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::SetKinematic(bool on) {
    // The flag is set before the sync so that the sync already sees the new value.
    isKinematic = on;
    Refresh();
}

void Rigidbody::SetUseGravity(bool on) {
    useGravity = on;
    Refresh();
}

Vec3 Rigidbody::position() const {
    Refresh();
    if (Body3D* b = *body_) return FromBt(b->body->getWorldTransform().getOrigin());
    return gameObject() ? transform().position() : Vec3{};
}

}  // namespace eng
