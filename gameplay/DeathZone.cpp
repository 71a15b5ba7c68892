/*
 * Turns a trigger contact into a death for the character that owns the touching collider.
 */
#include "gameplay/DeathZone.h"

#include "engine/core/GameObject.h"
#include "gameplay/Character.h"

void DeathZone::Reflect(eng::FieldVisitor& v) {
    v("_collider2D", _collider2D);
}

void DeathZone::OnTriggerBegin2D(eng::Collider2D* other) {
    if (!other || !other->gameObject()) return;
    eng::GameObject* obj = other->gameObject();
    if (!obj->CompareTag("Player") && !obj->CompareTag("PlayerMate")) return;
    Character* character = obj->GetComponentInParent<Character>(true);
    // A body that touches the zone again after dying is ignored here.
    if (!character || !character->IsLiving()) return;
    // Equal x gives 0, as for a zone on the left.
    character->OnDeath(transform().position().x > character->transform().position().x ? 1 : 0);
}
