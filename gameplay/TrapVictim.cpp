/*
 * Picks the victim's class by the tag on the touched object, finds that component on it or a
 * parent, and passes the death to OnDeath(0). The result tells the trap whether to react, so it is
 * false when nobody was killed.
 */
#include "gameplay/TrapVictim.h"

#include "core/GameManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "gameplay/Character.h"
#include "gameplay/Police.h"

namespace trap {

bool KillVictim(const eng::Collider2D* other, const std::string& trapName) {
    if (!other || !other->gameObject()) return false;
    const eng::GameObject* obj = other->gameObject();
    if (obj->CompareTag("Player") || obj->CompareTag("PlayerMate")) {
        Character* character = obj->GetComponentInParent<Character>(true);
        // The tag alone is not enough: without the component there is nobody to kill.
        if (!character) return false;
        eng::Log::Info("Trap " + trapName + " kills character " + character->name());
        character->OnDeath(0);
        return true;
    }
    if (obj->CompareTag("Police")) {
        Police* police = obj->GetComponentInParent<Police>(true);
        if (!police) return false;
        eng::Log::Info("Trap " + trapName + " kills officer " + police->name());
        police->OnDeath(0);
        return true;
    }
    return false;
}

}  // namespace trap
