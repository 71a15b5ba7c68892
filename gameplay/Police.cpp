/*
 * Runs an officer from detection to its end. A trigger contact with an unblocked character stores
 * it in `chasingTarget` and raises `_shouldChasingCharacter`; the physics step then pursues it
 * and, within `attackRange`, starts an attack. An attack has three stages in fixed order: DoAttack
 * starts the animation, OnAttackDone lands the blow or fires the shot, and OnAttackCompleted
 * decides what follows. `_isAttacking` keeps a second attack from starting in between. In a combat
 * level a hand officer doesn't strike its target down; OnAttackCompleted decides there whether the
 * officer itself falls.
 */
#include "gameplay/Police.h"

#include <cmath>

#include "core/FxManager.h"
#include "core/GameManager.h"
#include "core/Level.h"
#include "core/LevelManager.h"
#include "core/SoundManager.h"
#include "core/VibrationManager.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Messages.h"
#include "engine/platform/Random.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenBuilders.h"
#include "gameplay/Bullet.h"
#include "gameplay/Character.h"
#include "gameplay/Knockback.h"

ENG_MESSAGE(Police, OnAttackDone);
ENG_MESSAGE(Police, OnAttackCompleted);
ENG_MESSAGE(Police, OnDeathComplete);

namespace {

void PlaySound(SoundType sound) {
    if (SoundManager::Instance) SoundManager::Instance->PlayFxSound(sound);
}

// Asks the current level, not the one that owns the officer; with no current level the answer is
// false.
bool IsCombatLevel() {
    const Level* level = LevelManager::Current();
    return level && level->type == LevelType::COMBAT;
}

bool IsCharacterTag(const eng::GameObject* obj) {
    return obj->CompareTag("Player") || obj->CompareTag("PlayerMate");
}

}  // namespace

void Police::Reflect(eng::FieldVisitor& v) {
    v("speed", speed);
    v("chasingCollider", chasingCollider);
    // A component entry's "type" key names the component, so content authors this field as
    // "attackType".
    v("attackType", type);
    v("attackRange", attackRange);
    v("blockLayers", blockLayers);
    v("state", state);
    v("isInCombatTarget", isInCombatTarget);
    v("gunObject", gunObject);
    v("bulletStartPositionLeft", bulletStartPositionLeft);
    v("bulletStartPositionRight", bulletStartPositionRight);
    v("bulletPrefab", bulletPrefab);
    v("_shouldChasingCharacter", _shouldChasingCharacter);
    v("_isChasingCharacter", _isChasingCharacter);
    v("_isAttacking", _isAttacking);
    v("_shouldAttacking", _shouldAttacking);
    v("chasingTarget", chasingTarget);
}

// Matches a prefix only: "Dog2" is a dog, "PoliceDog" is not.
bool Police::IsDog() const {
    return name().rfind("Dog", 0) == 0;
}

Level* Police::OwnerLevel() const {
    return GetComponentInParent<Level>(true);
}

Character* Police::TargetCharacter() const {
    eng::GameObject* target = chasingTarget.get();
    return target ? target->GetComponentInParent<Character>(true) : nullptr;
}

// Returns false, with nothing requested, when there is no animator.
bool Police::SetTrigger(const std::string& trigger) {
    eng::Animator* anim = Anim();
    if (!anim) return false;
    // The latest request wins over a trigger still pending from earlier.
    static const char* const kTriggers[] = {"run",           "attack",  "shoot",  "idle",
                                            "idle_with_gun", "death_0", "death_1"};
    // HasParameter comes first because the list covers every kind of officer, and one animator
    // need not have all of these triggers.
    for (const char* other : kTriggers)
        if (trigger != other && anim->HasParameter(other)) anim->ResetTrigger(other);
    anim->SetTrigger(trigger);
    return true;
}

// A missing target, or one at exactly the same x, counts as left; the turn and the choice of
// muzzle both follow this.
bool Police::TargetIsOnTheRight() const {
    const eng::GameObject* target = chasingTarget.get();
    return target && target->transform().position().x > transform().position().x;
}

void Police::TurnModelTowardsTarget(float delay) {
    eng::Animator* anim = Anim();
    if (!anim) return;
    const eng::Vec3 forward = TargetIsOnTheRight() ? eng::Vec3{1, 0, 0} : eng::Vec3{-1, 0, 0};
    // The physics step asks for a turn again and again while pursuing, so the earlier tween is
    // killed first; otherwise several would write the same rotation.
    if (*_turn) (*_turn)->Kill();
    _turn = eng::DORotateQuaternion(anim->transform(), eng::Quat::LookRotation(forward), kTurnDuration);
    if (delay > 0) (*_turn)->SetDelay(delay);
}

void Police::ShowChasingCollider(bool on) {
    if (!chasingCollider) return;
    eng::GameObject* obj = chasingCollider->gameObject();
    // A detection trigger on the root itself is never hidden: that would switch the officer off.
    if (obj == gameObject()) return;
    obj->SetActive(on);
}

// ---- life ----

void Police::OnStart() {
    _rigibody2D = eng::Ref<eng::Rigidbody2D>(GetComponent<eng::Rigidbody2D>());
    _animator = eng::Ref<eng::Animator>(GetComponentInChildren<eng::Animator>());
    // The level's list is how OnAttackCompleted's count and other level code can reach this
    // officer, so it joins on its first frame.
    if (Level* level = OwnerLevel())
        level->policesInThisLevel.emplace_back(this);
    else
        eng::Log::Error("Police " + name() + " is not inside a level");
}

// ---- detection ----

void Police::OnTriggerBegin2D(eng::Collider2D* other) {
    if (!IsLiving() || !GameManager::IsPlaying()) return;
    OnCharacterContact(other, true);
}

void Police::OnTriggerStay2D(eng::Collider2D* other) {
    if (!GameManager::IsPlaying() || !IsLiving()) return;
    OnCharacterContact(other, false);
}

// Begin and stay contacts both end here, so a character first met behind an obstacle can still
// become the target later, when a stay contact finds the way clear.
void Police::OnCharacterContact(eng::Collider2D* other, bool begins) {
    if (!other || !other->gameObject()) return;
    eng::GameObject* obj = other->gameObject();
    const bool combat = IsCombatLevel();

    if (IsCharacterTag(obj)) {
        Character* character = obj->GetComponentInParent<Character>(true);
        if (!character) {
            eng::Log::Error("Police " + name() + ": " + obj->name() + " is tagged " + obj->tag() +
                            " but carries no Character");
            return;
        }
        // A new contact only counts for a rescued, living character; a lasting one for anyone.
        if (begins && (!character->IsRescued || !character->IsLiving())) return;

        Level* level = LevelManager::Current();
        const eng::Vec3 at = character->transform().position();
        // Tests for an obstacle between the officer and the character on `blockLayers`. Without a
        // current level nothing counts as blocked.
        auto blocked = [&] {
            return level && level->HasOneBlockedInTheMiddle(chasingCollider.get(), gameObject(), at,
                                                            static_cast<uint32_t>(blockLayers));
        };
        if (blocked()) {
            if (combat && chasingTarget)
                if (Character* target = TargetCharacter()) target->StopMoving(false);
        } else if (!character->istargeted && !chasingTarget) {
            // Reached only while no target is held, so a later contact doesn't replace the first
            // one.
            _shouldChasingCharacter = true;
            chasingTarget = character->gameObject();
            if (!_isChasingCharacter) {
                _isChasingCharacter = true;
                if (type == AttackType::HAND) SetTrigger("run");
            }
            if (combat) {
                // Claims the character, so that another officer's contact passes it over. Outside
                // combat no claim is made, and several officers may pursue the same character.
                character->istargeted = true;
                if (begins && !blocked()) character->StopMoving(false);
            }
        }
    }

    // The target walks on in its direction, normally towards the officer.
    if (combat && chasingTarget)
        if (Character* target = TargetCharacter()) target->StartMoving();
}

// ---- pursuit ----

void Police::OnFixedUpdate() {
    if (!GameManager::Instance || !GameManager::IsPlaying() || !IsLiving() || !_shouldChasingCharacter)
        return;
    const eng::GameObject* target = chasingTarget.get();
    if (!target) return;
    const eng::Vec3 here = transform().position();
    const eng::Vec3 there = target->transform().position();
    // A target on another floor is neither pursued nor attacked, however close it is in x. The
    // officer keeps the target and tries again on the next step.
    if (std::fabs(there.y - here.y) >= kHeightTolerance) return;

    // Distance in the x-y plane, z ignored: 1.2 across and 0.5 up gives 1.3, which is within a
    // range of 1.3 or more.
    if (std::hypot(there.x - here.x, there.y - here.y) <= attackRange) {
        DoAttack();
        return;
    }
    // Only hand officers run; a gun officer stays where it is and just turns. The vertical
    // velocity is passed through so that falling isn't interrupted. A speed of 3 drops to 1.5
    // during an attack.
    if (type == AttackType::HAND) {
        if (eng::Rigidbody2D* body = _rigid(); body && body->hasBody()) {
            const float run = _isAttacking ? speed * 0.5f : speed;
            body->SetVelocity({there.x > here.x ? run : -run, body->velocity().y});
        }
    }
    TurnModelTowardsTarget(0);
}

// ---- attack ----

void Police::DoAttack() {
    // OnFixedUpdate calls this on every step the target is in range; only the first call gets past
    // `_isAttacking`.
    if (_isAttacking || !IsLiving() || !GameManager::IsPlaying()) return;
    TurnModelTowardsTarget(kAttackTurnDelay);
    _isAttacking = true;
    if (eng::Rigidbody2D* body = _rigid(); body && body->hasBody()) body->SetVelocity({0, 0});
    if (type == AttackType::GUN) {
        SetTrigger("shoot");
    } else {
        // Detection is off during the swing of a hand officer; OnAttackDone switches it back on.
        ShowChasingCollider(false);
        SetTrigger("attack");
    }
    eng::Log::Info("ATTACK FROM POLICE");
    if (IsCombatLevel())
        if (Character* target = TargetCharacter()) target->OnAttack();
}

// The moment of impact. Hand and gun officers share the sound and vibration, then part: the gun
// fires and returns early, the hand clears `_isAttacking` and, outside combat, strikes.
void Police::OnAttackDone() {
    eng::Log::Info("POLICE ATTACK DONE");
    if (!IsLiving() || !GameManager::IsPlaying()) return;
    if (IsDog())
        PlaySound(SoundType::DOG_ATTACK);
    else
        PlaySound(type == AttackType::GUN ? SoundType::FIRE_BULLET : SoundType::POLICE_HIT);
    if (VibrationManager::Instance) VibrationManager::Instance->DoVibrating(VibrationType::LIGHT, 0.01f);

    const eng::GameObject* target = chasingTarget.get();
    if (type == AttackType::HAND) {
        if (FxManager::Instance) {
            const eng::Vec3 here = transform().position();
            // Without a target the effect falls back to the officer's own position. With the
            // officer at (0, 0, 0) and the target at (1, 0, 0), it appears at (0.5, 0.5, -0.25).
            const eng::Vec3 there = target ? target->transform().position() : here;
            const eng::Vec3 mid{(here.x + there.x) * 0.5f, (here.y + there.y) * 0.5f + 0.5f,
                                (here.z + there.z) * 0.5f - 0.25f};
            FxManager::Instance->SpawnFxPoliceHit(mid, &transform(), 1);
        }
        // One blow ends the pursuit: from here OnFixedUpdate returns early for a hand officer.
        _shouldChasingCharacter = false;
    }
    ShowChasingCollider(true);
    if (type == AttackType::GUN) {
        // The officer stays attacking until its attack clip completes.
        FireBullet();
        return;
    }
    _isAttacking = false;
    if (IsCombatLevel()) return;
    StrikeTarget();
}

// A missing muzzle or template is logged and no shot is made; the attack itself still runs on to
// OnAttackCompleted.
void Police::FireBullet() {
    eng::GameObject* muzzle =
        TargetIsOnTheRight() ? bulletStartPositionRight.get() : bulletStartPositionLeft.get();
    if (!muzzle) {
        eng::Log::Error("Police " + name() + " has no muzzle point to fire from");
        return;
    }
    if (!bulletPrefab) {
        eng::Log::Error("Police " + name() + " has no bullet template to fire");
        return;
    }
    const eng::Vec3 at = muzzle->transform().position();
    eng::GameObject* parent = gameObject()->parent();
    // The shot is parented beside the officer, not under it, so it doesn't move or turn with the
    // officer.
    eng::GameObject* shot = eng::Instantiate(bulletPrefab.get(), at, eng::Quat{}, parent);
    if (Bullet* bullet = shot ? shot->GetComponent<Bullet>() : nullptr)
        bullet->target = chasingTarget;
    else
        eng::Log::Error("Police " + name() + ": the bullet template carries no Bullet");
    if (FxManager::Instance)
        FxManager::Instance->SpawnFxGunStart(at, parent ? &parent->transform() : nullptr, 0.5f);
}

void Police::StrikeTarget() {
    // A hand officer outside combat takes no further part once it has struck.
    state = LivingObjectState::DEATH;
    eng::GameObject* target = chasingTarget.get();
    if (!target) return;
    const float x = transform().position().x;
    knockback::Apply(target, kWidenVictim, kStrikeKnockBack, x);
    // The argument picks the death animation by side: an officer at x 5 and a target at x 3 give
    // 1, the reverse gives 0.
    if (Character* character = TargetCharacter())
        character->OnDeath(x > target->transform().position().x ? 1 : 0);
}

void Police::OnAttackCompleted() {
    if (!IsLiving()) return;
    if (Level* level = LevelManager::Current(); level && level->type == LevelType::COMBAT) {
        int livingRescued = 0;
        for (const auto& c : level->charactersInThisLevel)
            if (c && c->IsLivingAndRescued()) ++livingRescued;
        // The last officer of the combat area survives against a lone character.
        if (level->policeInTargetCombatStillLivingCount() == 1 && livingRescued < 2) return;
        state = LivingObjectState::DEATH;
        SetTrigger("death_" + std::to_string(eng::Random::Range(0, 2)));
        // Told last, when the state already reads DEATH.
        level->OnOnePoliceDeath(false);
        return;
    }
    if (type != AttackType::GUN) return;
    _isAttacking = false;
    SetTrigger("idle_with_gun");
    eng::Tween::Sequence()
        ->AppendInterval(kReaimDelay)
        .AppendCallback([this] {
            ShowChasingCollider(true);
            _shouldChasingCharacter = true;
        })
        .SetLink(*this);
}

// ---- death and the end of a level ----

void Police::OnDeath(int forceAnim) {
    // The state changes before the animation starts, so contacts, pursuit and attack stages are
    // refused while the clip plays. A `forceAnim` of -1 means a random clip; another value goes
    // into the trigger name unchanged, so it must be 0 or 1 to match a known trigger.
    state = LivingObjectState::DEATH;
    if (forceAnim == -1) forceAnim = eng::Random::Range(0, 2);
    SetTrigger("death_" + std::to_string(forceAnim));
    PlaySound(IsDog() ? SoundType::DOG_DIE : SoundType::DIE_BY_THORN_TRAP);
}

void Police::OnDeathComplete() {
    // Switched off, not destroyed, so references held in the level's list stay valid.
    gameObject()->SetActive(false);
}

void Police::StopMoving() {
    // Ends steering by OnFixedUpdate; `chasingTarget` is kept.
    _shouldChasingCharacter = false;
    // A knocked-out officer stays down: the win that his own death brings about (the last
    // exchange of a combat level) must not stand him up again with a calm face, nor cut the death
    // clip short before it ends and takes him away. An officer that is merely inert after its one
    // strike goes back to standing by its attack clip's own exit.
    if (IsLiving()) SetTrigger("idle");
    eng::Log::Info("Police " + name() + " stops");
}
