/*
 * Pays a coin bundle into a level's bonus money once a collider accepted by pickup::CanCollect
 * starts touching it. The start hides the amount label, and the contact runs Collect, which does
 * the whole pickup in one pass. The label and the effects are hung on the bundle's parent, because
 * that pass also deactivates the bundle.
 */
#include "gameplay/Money.h"

#include <string>

#include "core/FxManager.h"
#include "core/Level.h"
#include "core/LevelManager.h"
#include "core/SoundManager.h"
#include "core/VibrationManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenBuilders.h"
#include "gameplay/PickupContact.h"

void Money::Reflect(eng::FieldVisitor& v) {
    v("moneyAmount", moneyAmount);
    v("valueText", valueText);
}

void Money::OnStart() {
    if (valueText) valueText->gameObject()->SetActive(false);
}

void Money::OnTriggerBegin2D(eng::Collider2D* other) {
    if (pickup::CanCollect(other)) Collect();
}

void Money::Collect() {
    eng::GameObject* self = gameObject();
    eng::GameObject* parent = self->parent();

    if (eng::TextRenderer* label = valueText.get()) {
        label->text = "+" + std::to_string(moneyAmount);
        // The label leaves the bundle so that it outlives it.
        eng::GameObject* labelObj = label->gameObject();
        labelObj->SetParent(parent, true);
        labelObj->SetActive(true);
        // The target is an absolute world height: a label at y 2 rises to 2.25. OutBack carries it
        // slightly past that before it settles.
        eng::DOMoveY(labelObj, labelObj->transform().position().y + kLabelRise, kLabelRiseTime)
            ->SetEase(eng::Ease::OutBack);
        // The callback runs half a second later, when the label may already be gone, so it keeps a
        // Ref and checks it rather than a raw pointer.
        eng::Ref<eng::GameObject> labelRef = labelObj;
        eng::Tween::Sequence()->AppendInterval(kLabelWait).AppendCallback([labelRef] {
            if (eng::GameObject* l = labelRef.get()) eng::Destroy(l, kLabelDestroyDelay);
        });
    }

    // The level being played; a bundle outside the level manager's reach counts for the level
    // that holds it.
    Level* level = LevelManager::Current();
    if (!level) level = GetComponentInParent<Level>(true);
    // Without a level the amount is only logged, yet the bundle is still used up.
    if (level)
        level->bonusMoney += moneyAmount;
    else
        eng::Log::Error("Money " + name() + " has no level to add its amount to");

    // Feedback is optional: a missing manager skips its own effect and the pickup still counts.
    if (VibrationManager::Instance) VibrationManager::Instance->DoVibrating(VibrationType::LIGHT, 0.05f);
    if (FxManager::Instance)
        FxManager::Instance->SpawnFxPoliceHit(transform().position() + eng::Vec3{0, 0, -0.5f},
                                              parent ? &parent->transform() : nullptr, 1);
    // A spray of coins answers the pickup.
    if (FxManager::Instance)
        FxManager::Instance->SpawnFxNamed(FxManager::kCoinBurstTemplate,
                                          transform().position() + eng::Vec3{0, 0, -0.5f},
                                          parent ? &parent->transform() : nullptr, 1);
    eng::Log::Info("Money " + name() + " collected: +" + std::to_string(moneyAmount));
    self->SetActive(false);
    if (SoundManager::Instance) SoundManager::Instance->PlayFxSound(SoundType::MONEY_COLLECT);
}
