/*
 * Turns one shot into at most one hit. The update fixes a side from the target once, then writes
 * the body's velocity from it on each frame, while contacts arrive separately as trigger or
 * collision callbacks. A hit or an obstacle ends by deactivating the object, so the active state
 * doubles as the "spent" mark. Both callbacks test it first, and a second contact reported after
 * the hit does nothing.
 */
#include "gameplay/Bullet.h"

#include "core/FxManager.h"
#include "core/SoundManager.h"
#include "core/VibrationManager.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "gameplay/Character.h"
#include "gameplay/Knockback.h"
#include "gameplay/Police.h"

void Bullet::Reflect(eng::FieldVisitor& v) {
    v("speed", speed);
    v("target", target);
    v("directionSetup", directionSetup);
    v("goingToTheRight", goingToTheRight);
}

void Bullet::OnStart() {
    _rigibody2D = eng::Ref<eng::Rigidbody2D>(GetComponent<eng::Rigidbody2D>());
}

void Bullet::OnUpdate() {
    const eng::GameObject* aim = target.get();
    if (!directionSetup) {
        // Until a target is known no velocity is written. Once the side is fixed, the target may
        // disappear without changing the flight.
        if (!aim) return;
        // The comparison is strict, so a target at exactly the bullet's x sends it left.
        goingToTheRight = aim->transform().position().x > transform().position().x;
        directionSetup = true;
    }
    eng::Rigidbody2D* body = _rigibody2D->get();
    // Writing both components each frame cancels vertical drift as well as any slowing from a
    // contact.
    if (body && body->hasBody()) body->SetVelocity({goingToTheRight ? speed : -speed, 0});
}

int Bullet::SideOf(const eng::GameObject* victim) const {
    // The result picks the death animation: a bullet at x 3 and a character at x 1 give 1, which
    // OnDeath turns into "death_1". Equal positions give 0.
    return transform().position().x > victim->transform().position().x ? 1 : 0;
}

void Bullet::SpawnHit(eng::Vec3 offset, float scale) const {
    if (!FxManager::Instance) return;
    eng::GameObject* parent = gameObject()->parent();
    const eng::Vec3 p = transform().position();
    FxManager::Instance->SpawnFxPoliceHit({p.x + offset.x, p.y + offset.y, p.z + offset.z},
                                          parent ? &parent->transform() : nullptr, scale);
}

void Bullet::HitObstacle() {
    SpawnHit({0, 0.25f, -0.25f}, 0.5f);
    gameObject()->SetActive(false);
}

void Bullet::OnTriggerBegin2D(eng::Collider2D* other) {
    if (!other || !other->gameObject() || !gameObject()->activeInHierarchy()) return;
    eng::GameObject* obj = other->gameObject();
    const float x = transform().position().x;

    if (obj->CompareTag("Player") || obj->CompareTag("PlayerMate")) {
        Character* character = obj->GetComponentInParent<Character>(true);
        // Leaving before the deactivation at the end is what lets the bullet fly on through a dead
        // body.
        if (!character || !character->IsLiving()) return;
        if (SoundManager::Instance) SoundManager::Instance->PlayFxSound(SoundType::BOMB_EXPLOSED);
        SpawnHit({0, 0.25f, -0.25f}, 1);
        knockback::Apply(character->gameObject(), kWidenVictim, kKnockBack, x);
        eng::Log::Info("Bullet " + name() + " kills character " + character->name());
        character->OnDeath(SideOf(character->gameObject()));
    } else if (obj->CompareTag("Police")) {
        Police* police = obj->GetComponentInParent<Police>(true);
        if (!police || !police->IsLiving()) return;
        if (SoundManager::Instance) SoundManager::Instance->PlayFxSound(SoundType::BOMB_EXPLOSED);
        SpawnHit({0, 0.5f, -0.25f}, 1);
        knockback::Apply(police->gameObject(), kWidenVictim, kKnockBack, x);
        eng::Log::Info("Bullet " + name() + " kills officer " + police->name());
        police->OnDeath(SideOf(police->gameObject()));
    } else {
        // Another trigger (a detection zone, a steering zone) is flown through; a solid one is an
        // obstacle.
        if (!other->isTrigger) HitObstacle();
        // Skips the vibration and deactivation below, which belong to kills; HitObstacle has
        // already deactivated the bullet if the collider was solid.
        return;
    }
    if (VibrationManager::Instance) VibrationManager::Instance->DoVibrating(VibrationType::LIGHT, 0.1f);
    gameObject()->SetActive(false);
}

void Bullet::OnCollisionBegin2D(const eng::Collision2D& collision) {
    (void)collision;
    if (!gameObject()->activeInHierarchy()) return;
    HitObstacle();
}
