/*
 * Sorts each new contact by tag, then by name prefix, and applies the matching outcome. A living
 * victim gets the blast effects, a knock-back and then its death call; a trap is switched off.
 * Contacts that match nothing, or whose victim is already dead, return early, so only handled ones
 * reach the shared tail that vibrates and starts the vanish timer.
 */
#include "gameplay/Bomb.h"

#include "core/FxManager.h"
#include "core/SoundManager.h"
#include "core/VibrationManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraShake.h"
#include "engine/tween/Sequence.h"
#include "gameplay/Character.h"
#include "gameplay/Knockback.h"
#include "gameplay/Police.h"
#include "gameplay/TargetGirl.h"

namespace {

// The camera shake of a blast: short and decaying, so play reads on at once.
constexpr float kShakeSeconds = 0.4f;
constexpr float kShakeAmplitude = 0.22f;

// Searching backwards from index 0 can match only at the very start: "BearTrap" passes for "Bear",
// while "OldBear" does not.
bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

}  // namespace

void Bomb::Reflect(eng::FieldVisitor& v) {
    v("isExploded", isExploded);
}

int Bomb::SideOf(const eng::GameObject* victim) const {
    // With the bomb at x = 3 and the victim at x = 1 the result is 1; equal positions give 0.
    return transform().position().x > victim->transform().position().x ? 1 : 0;
}

// Runs once per handled contact, so two victims of one bomb give two sounds, two puffs of smoke
// and two shakes.
void Bomb::Explode() {
    if (SoundManager::Instance) SoundManager::Instance->PlayFxSound(SoundType::BOMB_EXPLOSED);
    if (FxManager::Instance) {
        eng::GameObject* parent = gameObject()->parent();
        FxManager::Instance->SpawnFxSmoke(transform().position(), parent ? &parent->transform() : nullptr, 1);
    }
    // The blast shakes the view for a moment.
    eng::CameraShake::Shake(eng::Camera::main(), kShakeSeconds, kShakeAmplitude);
}

void Bomb::OnTriggerBegin2D(eng::Collider2D* other) {
    if (!other || !other->gameObject()) return;
    eng::GameObject* obj = other->gameObject();
    // Each of the bomb's colliders reports the same object; one that an earlier report of this
    // step has blown away is gone.
    if (!obj->activeInHierarchy()) return;
    const float bombX = transform().position().x;

    if (obj->CompareTag("Player") || obj->CompareTag("PlayerMate")) {
        Character* character = obj->GetComponentInParent<Character>(true);
        if (!character) {
            eng::Log::Error("Bomb " + name() + ": " + obj->name() + " is tagged " + obj->tag() +
                            " but carries no Character");
            return;
        }
        // Returning here skips the vibration and the timer too, which is what keeps the bomb armed
        // after touching a body.
        if (!character->IsLiving()) return;
        Explode();
        knockback::Apply(character->gameObject(), kWidenVictim, kKnockBack, bombX);
        eng::Log::Info("Bomb " + name() + " kills character " + character->name());
        character->OnDeath(SideOf(character->gameObject()));
    } else if (obj->CompareTag("Police")) {
        Police* police = obj->GetComponentInParent<Police>(true);
        if (!police) {
            eng::Log::Error("Bomb " + name() + ": " + obj->name() +
                            " is tagged Police but carries no Police");
            return;
        }
        if (!police->IsLiving()) return;
        Explode();
        knockback::Apply(police->gameObject(), kWidenVictim, kKnockBack, bombX);
        eng::Log::Info("Bomb " + name() + " kills officer " + police->name());
        police->OnDeath(SideOf(police->gameObject()));
    } else if (obj->CompareTag("Girl")) {
        TargetGirl* girl = obj->GetComponentInParent<TargetGirl>(true);
        if (!girl) {
            eng::Log::Error("Bomb " + name() + ": " + obj->name() +
                            " is tagged Girl but carries no TargetGirl");
            return;
        }
        if (!girl->IsLiving()) return;
        Explode();
        // The girl's own body reference is tried first, then a lookup on her object. Her collider
        // and x position are passed explicitly, unlike for the other victims.
        eng::Rigidbody2D* body = girl->_rigid();
        if (!body) body = girl->GetComponent<eng::Rigidbody2D>();
        knockback::Apply(body, girl->bodyCollider.get(), kWidenGirl, kKnockBack, bombX,
                         girl->transform().position().x);
        eng::Log::Info("Bomb " + name() + " kills the captive girl " + girl->name());
        // Names are tested only after the tags, so an object with a victim tag is never treated as
        // a trap, whatever it is called.
        girl->OnDeath(SideOf(girl->gameObject()));
    } else if (StartsWith(obj->name(), "Thorn") || StartsWith(obj->name(), "Bear")) {
        Explode();
        eng::Log::Info("Bomb " + name() + " blows away trap " + obj->name());
        // Switching the trap off also makes the active check at the top reject further reports of
        // it.
        obj->SetActive(false);
    } else {
        return;
    }

    if (VibrationManager::Instance) VibrationManager::Instance->DoVibrating(VibrationType::LIGHT, 0.1f);
    // Guards only the timer, not the blast. A second victim touched 0.06 s after the first is
    // still killed, but the bomb vanishes 0.1 s after the first contact, not the second.
    if (!isExploded) {
        isExploded = true;
        eng::Ref<eng::GameObject> self = gameObject();
        eng::Tween::Sequence()
            ->AppendInterval(kVanishDelay)
            .AppendCallback([self] {
                if (eng::GameObject* o = self.get()) o->SetActive(false);
            })
            .SetLink(*this);
    }
}
