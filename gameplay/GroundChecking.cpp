/*
 * Turns the foot sensor's trigger contacts into the character's grounded flag and its run and fall
 * animations. Begin and stay contacts set the flag; an end contact clears it and schedules a
 * delayed check, which starts the fall only if no contact has set the flag again by then.
 */
#include "gameplay/GroundChecking.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "core/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Sequence.h"
#include "gameplay/Character.h"

bool GroundChecking::IsGround(const eng::Collider2D* other) {
    if (!other || !other->gameObject()) return false;
    const eng::GameObject* obj = other->gameObject();
    if (obj->CompareTag("Ground")) return true;
    std::string name = obj->name();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Position 0 makes this a prefix test: "MainCollider2" counts, "LeftMainCollider" does not.
    return name.rfind("MAINCOLLIDER", 0) == 0;
}

void GroundChecking::OnStart() {
    _target = eng::Ref<Character>(GetComponentInParent<Character>(true));
}

void GroundChecking::OnTriggerBegin2D(eng::Collider2D* other) {
    Character* target = _target->get();
    if (!target || !IsGround(other)) return;
    target->isOnGound = true;
}

void GroundChecking::OnTriggerStay2D(eng::Collider2D* other) {
    Character* target = _target->get();
    if (!target || !IsGround(other)) return;
    // Leaving one of two overlapping grounds clears the flag; the stay contact with the other one
    // sets it again here.
    target->isOnGound = true;
    // Restarts the run after a landing.
    if (target->IsLiving() && target->allowMoving && !target->IsRunning())
        target->SetTrigger(Character::RunTrigger());
}

void GroundChecking::OnTriggerEnd2D(eng::Collider2D* other) {
    Character* target = _target->get();
    if (!target || !IsGround(other) || !target->IsLiving()) return;
    target->isOnGound = false;
    const float leftAtY = transform().position().y;
    // Only one check is pending at a time: leaving ground again restarts the delay with a new
    // reference height.
    if (*_sequence) (*_sequence)->Kill();
    _sequence = eng::Tween::Sequence()
                    ->AppendInterval(kFallCheckDelay)
                    .AppendCallback([this, leftAtY] {
                        Character* t = _target->get();
                        if (!t || !GameManager::Instance ||
                            GameManager::Instance->currentGameState != GameState::PLAYING)
                            return;
                        // The character may have died or landed during the delay, so both are
                        // tested again.
                        if (!t->IsLiving() || t->isOnGound) return;
                        if (std::fabs(transform().position().y - leftAtY) <= kFallThreshold) return;
                        eng::Rigidbody2D* body = t->_rigid->get();
                        // A missing body counts as speed 0, which passes the test below, so the
                        // height change alone then decides.
                        const float vy = body && body->hasBody() ? body->velocity().y : 0.0f;
                        if (vy < kFallThreshold) t->SetTrigger("falling_from_pin");
                    })
                    .SetLink(*this);
}
