/*
 * Passes the zone's two steering settings to the tagged character that enters it.
 */
#include "gameplay/Ground.h"

#include "core/GameManager.h"
#include "engine/core/GameObject.h"
#include "gameplay/Character.h"

void Ground::Reflect(eng::FieldVisitor& v) {
    v("forceMovingDirection", forceMovingDirection);
    v("allowMovingAfterChangingDirection", allowMovingAfterChangingDirection);
}

void Ground::OnTriggerBegin2D(eng::Collider2D* other) {
    if (!other || !other->gameObject()) return;
    eng::GameObject* obj = other->gameObject();
    if (!obj->CompareTag("Player") && !obj->CompareTag("PlayerMate")) return;
    // A contact outside PLAYING is dropped, not kept for later: a character that is already inside
    // when play starts gets its direction only from a new contact.
    if (!GameManager::Instance || GameManager::Instance->currentGameState != GameState::PLAYING) return;
    if (Character* character = obj->GetComponentInParent<Character>(true))
        character->OnChangeMovingDirection(forceMovingDirection, allowMovingAfterChangingDirection);
}
