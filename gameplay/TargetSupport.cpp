/*
 * Gives the level targets one null-tolerant route to the game state, the level, a touching
 * character and the services. Lookups return nullptr or false when something is missing, and the
 * calls that act then do nothing or log an error, so callers can chain them, as
 * SetCharacterTrigger does with SetTrigger.
 */
#include "gameplay/TargetSupport.h"

#include "core/GameManager.h"
#include "core/Level.h"
#include "core/LevelManager.h"
#include "core/SoundManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "gameplay/Character.h"

namespace target {

// Without a GameManager this is false, so a caller that needs a game has to test the instance
// itself.
bool IsStopped() {
    return GameManager::Instance && GameManager::Instance->currentGameState == GameState::STOP;
}

Level* LevelOf(const eng::Component& c) {
    Level* level = LevelManager::Current();
    return level ? level : c.GetComponentInParent<Level>(true);
}

// The tag is read on the collider's own object, while the Character may sit higher up; a tagged
// object with no Character above it gives nullptr.
Character* CharacterOf(const eng::Collider2D* other) {
    if (!other || !other->gameObject()) return nullptr;
    const eng::GameObject* obj = other->gameObject();
    if (!obj->CompareTag("Player") && !obj->CompareTag("PlayerMate")) return nullptr;
    return obj->GetComponentInParent<Character>(true);
}

// Empty slots in the level's list are skipped. A living, rescued character whose object is
// switched off counts in HasLivingRescuedCharacter but not here.
bool HasLivingRescuedActiveCharacter(const Level* level) {
    if (!level) return false;
    for (const auto& c : level->charactersInThisLevel)
        if (c && c->IsLivingAndRescued() && c->gameObject()->activeInHierarchy()) return true;
    return false;
}

bool HasLivingRescuedCharacter(const Level* level) {
    if (!level) return false;
    for (const auto& c : level->charactersInThisLevel)
        if (c && c->IsLivingAndRescued()) return true;
    return false;
}

eng::GameObject* ModelOf(Character* character) {
    if (!character) return nullptr;
    eng::GameObject* model = character->gameObject()->FindChild("Model");
    return model ? model : character->gameObject();
}

void SetTrigger(eng::Animator* animator, const std::string& trigger) {
    if (animator) animator->SetTrigger(trigger);
}

void SetCharacterTrigger(Character* character, const std::string& trigger) {
    if (character) SetTrigger(character->GetComponentInChildren<eng::Animator>(true), trigger);
}

void PlayFx(SoundType sound) {
    if (SoundManager::Instance)
        SoundManager::Instance->PlayFxSound(sound);
    else
        eng::Log::Error("ERROR while PlayFxSound with name: " + SoundTypeName(sound) + ": no SoundManager");
}

void EndGame(const std::string& who, EndGameType type, bool forceEndGame, WinType winType) {
    if (GameManager::Instance)
        GameManager::Instance->EndGame(type, forceEndGame, winType);
    else
        eng::Log::Error(who + ": no GameManager to end the game");
}

}  // namespace target
