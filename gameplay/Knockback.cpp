/*
 * Applies the push and the wider collider; the object overload looks up both parts and forwards to
 * the other.
 */
#include "gameplay/Knockback.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace knockback {

void Apply(eng::Rigidbody2D* body, eng::BoxCollider2D* box, float widen, float k, float sourceX,
           float victimX) {
    // Scales the current width, so calls add up: 1.5 twice gives 2.25.
    if (box) box->SetSize({box->size.x * widen, box->size.y});
    if (body) {
        // With mass 1 the impulse equals the change in velocity.
        body->SetMass(1);
        const float signedK = sourceX > victimX ? -k : k;
        body->AddImpulse({signedK, signedK});
    }
}

void Apply(eng::GameObject* victim, float widen, float k, float sourceX) {
    if (!victim) return;
    Apply(victim->GetComponent<eng::Rigidbody2D>(), victim->GetComponent<eng::BoxCollider2D>(), widen, k,
          sourceX, victim->transform().position().x);
}

}  // namespace knockback
