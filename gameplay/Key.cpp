/*
 * Runs a level key from creation to pickup. OnStart removes a key that was already taken, and an
 * accepted contact leads to Collect, which first updates the stored progress and then tells the
 * HUD and plays the effects. The stored mark for the level number is what stops a second award.
 */
#include "gameplay/Key.h"

#include <string>

#include "core/FxManager.h"
#include "core/GameBase.h"
#include "core/SoundManager.h"
#include "core/VibrationManager.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "gameplay/PickupContact.h"
#include "ui/UiManager.h"

void Key::Reflect(eng::FieldVisitor& v) {
    v("floatingObject", floatingObject);
}

void Key::OnCreate() {
    if (!GameBase::ShowKeyPanelOnInGame()) GameBase::SetShowKeyPanelOnInGame(true);
}

void Key::OnStart() {
    if (GameBase::IsTheKeyCollectedInThisLevel(GameBase::CurrentLevel())) gameObject()->SetActive(false);
    if (floatingObject) floatingObject->SetActive(false);
}

void Key::OnTriggerBegin2D(eng::Collider2D* other) {
    // The pickup rule decides which colliders count; this class adds no test of its own.
    if (pickup::CanCollect(other)) Collect();
}

void Key::Collect() {
    const int level = GameBase::CurrentLevel();
    // A character can touch the key in the physics step before the key's first frame has
    // removed it; a level number gives its key once only.
    if (GameBase::IsTheKeyCollectedInThisLevel(level)) {
        gameObject()->SetActive(false);
        return;
    }
    // Raised before the HUD message below, so that a panel reading the count sees the new one.
    GameBase::SetCollectedKey(GameBase::CollectedKey() + 1);
    // The HUD refreshes its key count through its "UpdateKeyPanel" message.
    if (UiManager::Instance && UiManager::Instance->popupInGame)
        eng::Messages::Send(UiManager::Instance->popupInGame->gameObject(), "UpdateKeyPanel");
    // From here on a further call to Collect ends at the check above.
    GameBase::CollectedTheKeyInThisLevel(level);
    if (VibrationManager::Instance) VibrationManager::Instance->DoVibrating(VibrationType::LIGHT, 0.05f);
    // The effect is given the key's parent, not the key, because the key is switched off below.
    eng::GameObject* parent = gameObject()->parent();
    if (FxManager::Instance)
        FxManager::Instance->SpawnFxPickKey(transform().position(), parent ? &parent->transform() : nullptr,
                                            1);
    eng::Log::Info("Key collected in level " + std::to_string(level) +
                   ", keys held: " + std::to_string(GameBase::CollectedKey()));
    gameObject()->SetActive(false);
    if (SoundManager::Instance) SoundManager::Instance->PlayFxSound(SoundType::MONEY_COLLECT);
}
