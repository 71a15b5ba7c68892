/*
 * Hands a bat to a touching character through a chain of early exits: game state, collider, tag,
 * Character, then whether its bat already shows. Nothing is stored here; the character's visible
 * bat is the only record that it has taken one.
 */
#include "gameplay/BaseballBat.h"

#include "core/FxManager.h"
#include "core/GameManager.h"
#include "core/Level.h"
#include "core/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "gameplay/Character.h"
#include "gameplay/PickupContact.h"

void BaseballBat::OnTriggerBegin2D(eng::Collider2D* other) {
    if (!GameManager::Instance || GameManager::Instance->currentGameState != GameState::PLAYING) return;
    if (!other || !other->gameObject()) return;
    eng::GameObject* obj = other->gameObject();
    if (!obj->CompareTag("Player") && !obj->CompareTag("PlayerMate")) return;
    Character* character = obj->GetComponentInParent<Character>(true);
    if (!character) {
        eng::Log::Error("BaseballBat " + name() + ": " + obj->name() + " is tagged " + obj->tag() +
                        " but carries no Character");
        return;
    }
    // Without this test, every new contact by the same character would repeat the pickup and its
    // effect.
    if (pickup::ShowsBaseballBat(*character)) return;

    eng::Log::Info("BaseballBat " + name() + " taken by " + character->name());
    character->OnPickingBaseballItem();

    eng::GameObject* levelObj = nullptr;
    // The manager's current level comes first; the bat's own parent level serves only when there
    // is none.
    if (LevelManager::Instance && LevelManager::Instance->currentLevel)
        levelObj = LevelManager::Instance->currentLevel->gameObject();
    else if (Level* level = GetComponentInParent<Level>(true))
        levelObj = level->gameObject();
    if (FxManager::Instance)
        FxManager::Instance->SpawnFxPickUpBaseballBat(transform().position() + eng::Vec3{0, 0.25f, -0.75f},
                                                      levelObj ? &levelObj->transform() : nullptr, 1);
}
