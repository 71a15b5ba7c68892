/*
 * Registers each 3D collider with Physics3D on creation, if an instance exists, and looks up its
 * Rigidbody afresh on every call.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics3D.h"
#include "engine/physics/Rigidbody.h"

namespace eng {

void Collider::Reflect(FieldVisitor& v) {
    v("isTrigger", isTrigger);
}

Rigidbody* Collider::attachedRigidbody() const {
    return GetComponentInParent<Rigidbody>();
}

void Collider::OnCreate() {
    if (Physics3D* p = Physics3D::Instance()) p->Register(this);
}

}  // namespace eng
