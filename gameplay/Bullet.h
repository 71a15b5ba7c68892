// A police officer's bullet. Once its officer has set `target`, it flies horizontally at `speed`
// towards the side the target was on when it first moved, and never turns. It kills the first
// living character or officer it touches (the shooter included), throwing the victim back, and
// vanishes on the first solid obstacle. Dead bodies and other triggers are passed through.
//
// The template carries a trigger collider (the hit zone) on a body without gravity. A solid
// collider that this trigger touches counts as an obstacle unless it belongs to a character or an
// officer; a solid collider on the bullet itself reports obstacles through collisions the same way.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody2D.h"

class Bullet : public eng::Component {
    ENG_COMPONENT(Bullet)

    // World units per second (authored on the template).
    float speed = 0;
    // Set by the officer that fires.
    eng::Ref<eng::GameObject> target;

    // Runtime state.
    eng::Runtime<eng::Ref<eng::Rigidbody2D>> _rigibody2D;
    // False until the flight direction is fixed.
    bool directionSetup = false;
    bool goingToTheRight = false;

    // Knock-back of a hit and the widening of the victim's box collider.
    static constexpr float kKnockBack = 5;
    static constexpr float kWidenVictim = 2.2f;

    void Reflect(eng::FieldVisitor& v) override;
    void OnStart() override;
    void OnUpdate() override;
    void OnTriggerBegin2D(eng::Collider2D* other) override;
    void OnCollisionBegin2D(const eng::Collision2D& collision) override;

private:
    // Hit effect at the bullet's position plus `offset`, under the bullet's parent.
    void SpawnHit(eng::Vec3 offset, float scale) const;
    void HitObstacle();
    int SideOf(const eng::GameObject* victim) const;
};
