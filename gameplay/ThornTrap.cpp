/*
 * On a touch during play, hands the collider to the shared trap kill and, only when that reports a
 * death, vibrates and plays the thorn sound.
 */
#include "gameplay/ThornTrap.h"

#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "core/VibrationManager.h"
#include "gameplay/TrapVictim.h"

void ThornTrap::OnTriggerBegin2D(eng::Collider2D* other) {
    if (!GameManager::IsPlaying()) return;
    if (!trap::KillVictim(other, name())) return;
    if (VibrationManager::Instance) VibrationManager::Instance->DoVibrating(VibrationType::LIGHT, 0.01f);
    if (SoundManager::Instance) SoundManager::Instance->PlayFxSound(SoundType::THORN_TRAP);
}
