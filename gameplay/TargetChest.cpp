/*
 * Opens the bonus chest along two tracks. The trigger leads to Open, which declares the win
 * immediately; the opening clip's events then drive the burst, the explosion and the payout at
 * their own pace. The later steps work on the pieces and the animator that OnStart gathered, so it
 * has to run before them.
 */
#include "gameplay/TargetChest.h"

#include <string>

#include "core/FxManager.h"
#include "core/GameManager.h"
#include "core/Level.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/physics/Physics3D.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenBuilders.h"
#include "gameplay/Character.h"
#include "gameplay/TargetSupport.h"

// The clip's events find these handlers by name, so renaming one means changing the clip as well.
ENG_MESSAGE(TargetChest, OnOpenChestDone);
ENG_MESSAGE(TargetChest, OnOpenChestCompleted);

void TargetChest::Reflect(eng::FieldVisitor& v) {
    v("moneyAmount", moneyAmount);
    v("valueText", valueText);
    v("power", power);
    v("breakingPoint", breakingPoint);
    v("radius", radius);
    v("upwards", upwards);
    v("_animator", _animator);
    v("_rigids", _rigids);
    v("_colliders", _colliders);
}

void TargetChest::OnStart() {
    if (valueText) valueText->gameObject()->SetActive(false);
    // Both lists are reflected fields and may arrive filled; without the clearing, loaded entries
    // would stand beside the ones found here.
    _rigids.clear();
    _colliders.clear();
    for (eng::Rigidbody* body : gameObject()->GetComponentsInChildren<eng::Rigidbody>(true))
        _rigids.emplace_back(body);
    for (eng::Collider* collider : gameObject()->GetComponentsInChildren<eng::Collider>(true))
        _colliders.emplace_back(collider);
    _animator = GetComponentInChildren<eng::Animator>();
}

void TargetChest::OnTriggerBegin2D(eng::Collider2D* other) {
    if (target::IsStopped() || !target::CharacterOf(other)) return;
    if (!GameManager::IsPlaying()) return;
    Level* level = target::LevelOf(*this);
    // In a level of another type the touch has no effect and the chest stays shut.
    if (!level || level->type != LevelType::BONUS) return;
    Open();
}

void TargetChest::Open() {
    *_opened = true;
    target::PlayFx(SoundType::HURAAAA);
    // The animator is optional for the win: without one, only the clip and the opening sound are
    // left out.
    if (_animator) {
        _animator->SetTrigger("open");
        target::PlayFx(SoundType::OPEN_CHEST);
    }
    eng::Log::Info("TargetChest " + name() + " opened");
    target::EndGame("TargetChest", EndGameType::WIN, false, WinType::Bonus);
    eng::Tween::Sequence()
        ->AppendInterval(kCompletedSoundDelay)
        .AppendCallback([] { target::PlayFx(SoundType::LEVEL_COMPLETED); })
        .SetLink(*this);
}

void TargetChest::OnOpenChestDone() {
    for (const auto& body : _rigids) {
        if (!body) continue;
        // The pieces start from rest, and they must stop being kinematic here, since a kinematic
        // body would not react to the impulse that Explode gives it.
        body->SetVelocity({0, 0, 0});
        body->SetKinematic(false);
    }
    // Needed before the explosion, which finds the pieces through their colliders.
    for (const auto& collider : _colliders)
        if (collider) collider->SetEnabled(true);
    eng::GameObject* parent = gameObject()->parent();
    if (FxManager::Instance)
        FxManager::Instance->SpawnFxOpeningChest(transform().position() + eng::Vec3{0, 0.5f, -0.5f},
                                                 parent ? &parent->transform() : nullptr, 1);
    else
        eng::Log::Error("TargetChest " + name() + ": no FxManager for the opening effect");
    eng::Tween::Sequence()
        ->AppendInterval(kExplosionDelay)
        .AppendCallback([this] { Explode(); })
        .SetLink(*this);
}

void TargetChest::Explode() {
    const eng::Vec3 center = breakingPoint ? breakingPoint->transform().position() : transform().position();
    // The search is not limited to `_rigids`: another 3D body within the radius is pushed too. The
    // push is given per collider, so a piece with two colliders in the sphere gets two impulses.
    for (eng::Collider* collider : eng::Physics3D::OverlapSphere(center, radius)) {
        eng::Rigidbody* body = collider->attachedRigidbody();
        if (!body || collider->gameObject()->name().find(kStaticPhysicsName) != std::string::npos) continue;
        body->AddExplosionForce(power, center, radius, upwards, eng::ForceMode::Impulse);
    }
}

void TargetChest::OnOpenChestCompleted() {
    // The clip's end pays once, whatever plays the clip again.
    if (*_paid) return;
    *_paid = true;
    if (_animator) _animator->SetEnabled(false);
    if (Level* level = target::LevelOf(*this))
        level->bonusMoney += moneyAmount;
    else
        eng::Log::Error("TargetChest " + name() + " has no level to add its amount to");
    // The money is already credited at this point, so a chest without a label still pays.
    eng::TextRenderer* label = valueText.get();
    if (!label) return;
    label->text = "+" + std::to_string(moneyAmount);
    eng::GameObject* labelObj = label->gameObject();
    labelObj->SetParent(gameObject()->parent(), true);
    labelObj->SetActive(true);
    // From a height of 1 the label ends at 1.25; OutBack carries it a little beyond that before it
    // settles.
    eng::DOMoveY(labelObj, labelObj->transform().position().y + kLabelRise, kLabelRiseTime)
        ->SetEase(eng::Ease::OutBack);
}
