/*
 * Decides whether a collider may take a pickup, from the game state, the object's tag and the
 * character's bat.
 */
#include "gameplay/PickupContact.h"

#include "core/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "gameplay/Character.h"

namespace pickup {

bool ShowsBaseballBat(const Character& character) {
    const eng::GameObject* bat = character.baseballBat.get();
    // A bat that is set but inactive, itself or through a parent, leaves the hands free.
    return bat && bat->activeInHierarchy();
}

bool CanCollect(const eng::Collider2D* other) {
    if (!GameManager::Instance || GameManager::Instance->currentGameState != GameState::PLAYING) return false;
    if (!other || !other->gameObject()) return false;
    const eng::GameObject* obj = other->gameObject();
    if (!obj->CompareTag("Player") && !obj->CompareTag("PlayerMate")) return false;
    const Character* character = obj->GetComponentInParent<Character>(true);
    // The tag alone is enough: a tagged object with no Character on it or above it still collects.
    return !character || !ShowsBaseballBat(*character);
}

}  // namespace pickup
