#include "gameplay/PickupContact.h"

#include "core/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"

namespace pickup {

eng::GameObject* BaseballBatOf(const eng::GameObject* character) {
    return character ? character->FindChild(kBaseballBatName) : nullptr;
}

bool CanCollect(const eng::Collider2D* other) {
    if (!GameManager::Instance || GameManager::Instance->currentGameState != GameState::PLAYING) return false;
    if (!other || !other->gameObject()) return false;
    const eng::GameObject* obj = other->gameObject();
    if (!obj->CompareTag("Player") && !obj->CompareTag("PlayerMate")) return false;
    const eng::GameObject* bat = BaseballBatOf(obj);
    return !bat || !bat->activeInHierarchy();
}

}  // namespace pickup
