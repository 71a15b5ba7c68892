/*
 * Holds the debris still by switching off gravity and colliders at creation, then reverses both
 * when the wall breaks and schedules an explosion. The piece lists gathered in OnCreate are what
 * the break works on. The level, a key press or other callers all go through OnBreakingBrick,
 * which checks the game state.
 */
#include "gameplay/BreakbleBrick.h"

#include "core/GameManager.h"
#include "core/Level.h"
#include "core/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics3D.h"
#include "engine/tween/Sequence.h"

void BreakbleBrick::Reflect(eng::FieldVisitor& v) {
    v("power", power);
    v("breakingPoint", breakingPoint);
    v("radius", radius);
    v("upwards", upwards);
}

Level* BreakbleBrick::OwnerLevel() const {
    return GetComponentInParent<Level>(true);
}

void BreakbleBrick::OnCreate() {
    // Emptied first so that a repeated call does not list pieces twice.
    _rigids->clear();
    _colliders->clear();
    for (eng::Rigidbody* body : gameObject()->GetComponentsInChildren<eng::Rigidbody>(true)) {
        body->SetUseGravity(false);
        _rigids->emplace_back(body);
    }
    for (eng::Collider* collider : gameObject()->GetComponentsInChildren<eng::Collider>(true)) {
        collider->SetEnabled(false);
        _colliders->emplace_back(collider);
    }
}

void BreakbleBrick::OnStart() {
    if (Level* level = OwnerLevel())
        level->targetPowerInThisLevel = this;
    else
        eng::Log::Error("BreakbleBrick " + name() + " is not inside a level");
}

void BreakbleBrick::OnUpdate() {
    if (eng::Input::GetKeyDown(eng::Key::Space)) OnBreakingBrick();
}

void BreakbleBrick::OnBreakingBrick() {
    if (!GameManager::Instance) return;
    Level* level = OwnerLevel();
    // Only a power level ties the break to play; with another level type, or no level, the state
    // is ignored.
    if (level && level->type == LevelType::POWER &&
        GameManager::Instance->currentGameState != GameState::PLAYING)
        return;

    for (const eng::Ref<eng::Rigidbody>& body : *_rigids)
        if (body) body->SetUseGravity(true);
    for (const eng::Ref<eng::Collider>& collider : *_colliders)
        if (collider) collider->SetEnabled(true);
    if (SoundManager::Instance) SoundManager::Instance->PlayFxSound(SoundType::BREAK_WALL);
    eng::Log::Info("BreakbleBrick " + name() + " breaks");

    // Counted from the break, the push comes at 0.05 s and the cheer at 0.15 s. The callbacks use
    // this component directly, so the sequence is linked to it.
    eng::Tween::Sequence()
        ->AppendInterval(kExplosionDelay)
        .AppendCallback([this] { Explode(); })
        .AppendInterval(kCheerDelay)
        .AppendCallback([this] {
            Level* owner = OwnerLevel();
            if (owner && owner->requireCharacterAmountToCompleteJobPower > 0 && SoundManager::Instance)
                SoundManager::Instance->PlayFxSound(SoundType::HURAAAA);
        })
        .SetLink(*this);
}

void BreakbleBrick::Explode() {
    const eng::Vec3 center = breakingPoint ? breakingPoint->transform().position() : transform().position();
    // The query covers the scene, not just this wall's pieces, so other bodies in range are pushed
    // as well. Colliders without a body are passed over.
    for (eng::Collider* collider : eng::Physics3D::OverlapSphere(center, radius)) {
        if (eng::Rigidbody* body = collider->attachedRigidbody())
            body->AddExplosionForce(power, center, radius, upwards, eng::ForceMode::Force);
    }
}

void BreakbleBrick::OnCompleteJob() {
    // Must come before EndGame: in a power level the break is refused once the state is no longer
    // PLAYING.
    OnBreakingBrick();
    if (GameManager::Instance) GameManager::Instance->EndGame(EndGameType::WIN, false, WinType::Car);
}
