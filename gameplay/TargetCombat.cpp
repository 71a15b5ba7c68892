/*
 * Sorts what enters the combat trigger into the level's list of characters or of officers. It
 * takes nobody off those lists.
 */
#include "gameplay/TargetCombat.h"

#include "core/Level.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "gameplay/Character.h"
#include "gameplay/Police.h"
#include "gameplay/TargetSupport.h"

void TargetCombat::Reflect(eng::FieldVisitor& v) {
    v("characterCombatPosition", characterCombatPosition);
}

void TargetCombat::OnTriggerBegin2D(eng::Collider2D* other) {
    if (!other || !other->gameObject()) return;
    eng::GameObject* obj = other->gameObject();
    Character* character = target::CharacterOf(other);
    // The tag must be on the touching collider's own object, while the Police component may sit on
    // a parent.
    Police* police = obj->CompareTag("Police") ? obj->GetComponentInParent<Police>(true) : nullptr;
    if (!character && !police) return;
    Level* level = target::LevelOf(*this);
    if (!level) {
        eng::Log::Error("TargetCombat " + name() + ": no level to sign " + obj->name() + " up with");
        return;
    }
    // The character comes first: an object that yields both is listed only as a character.
    if (character) {
        character->OnEnterCombatArea();
        level->charactersInTargetCombat.emplace_back(character);
    } else {
        level->policesInTargetCombat.emplace_back(police);
    }
}
