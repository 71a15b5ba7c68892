/*
 * Springs once on the first contact that trap::KillVictim accepts, then plays its feedback, leaves
 * the physics world and hides itself after a delay. The fired flag guards the whole path, so
 * effects and timer start a single time.
 */
#include "gameplay/BearTrap.h"

#include "core/FxManager.h"
#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "core/VibrationManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/tween/Sequence.h"
#include "gameplay/TrapVictim.h"

void BearTrap::OnCreate() {
    _animator = eng::Ref<eng::Animator>(GetComponentInChildren<eng::Animator>(true));
    if (!_animator->get()) eng::Log::Error("BearTrap " + name() + " has no animated model to close");
}

void BearTrap::OnTriggerBegin2D(eng::Collider2D* other) {
    if (*_fired || !GameManager::IsPlaying()) return;
    // A refused contact returns before the flag is set and leaves the trap armed for the next one.
    if (!trap::KillVictim(other, name())) return;
    _fired = true;

    if (VibrationManager::Instance) VibrationManager::Instance->DoVibrating(VibrationType::LIGHT, 0.01f);
    if (SoundManager::Instance) SoundManager::Instance->PlayFxSound(SoundType::BEAR_TRAP);
    if (eng::Animator* animator = _animator->get()) animator->SetTrigger("execute");
    eng::GameObject* parent = gameObject()->parent();
    if (FxManager::Instance)
        FxManager::Instance->SpawnFxPoliceHit(transform().position() + eng::Vec3{0, 0, -0.5f},
                                              parent ? &parent->transform() : nullptr, 1);

    for (eng::Collider2D* collider : gameObject()->GetComponents<eng::Collider2D>())
        collider->SetEnabled(false);
    for (eng::Rigidbody2D* body : gameObject()->GetComponents<eng::Rigidbody2D>())
        body->SetSimulated(false);

    // The callback holds a reference that is looked up when the delay ends, so an object already
    // gone by then is skipped.
    eng::Ref<eng::GameObject> self = gameObject();
    eng::Tween::Sequence()
        ->AppendInterval(kVanishDelay)
        .AppendCallback([self] {
            if (eng::GameObject* o = self.get()) o->SetActive(false);
        })
        .SetLink(*this);
}
