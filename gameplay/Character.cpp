/*
 * Moves a character by translating its root sideways while allowMoving is set, and lets events
 * change that flag, the direction, the life state and the animation. Contacts, pins, areas and the
 * level call in; nearly all of them end in OnChangeMovingDirection, StopMoving or OnDeath, which
 * keep flag and animation in step. Animation requests go through SetTrigger, where the last call
 * wins, so the order of two requests in one method matters. Delayed steps, the rescue and the
 * celebration, run as tween sequences linked to the component and check again whether their
 * characters still live.
 */
#include "gameplay/Character.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <string>

#include "core/Fading.h"
#include "core/GameManager.h"
#include "core/Level.h"
#include "core/SoundManager.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/platform/Random.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenBuilders.h"
#include "gameplay/Pin.h"

namespace {

void PlaySound(SoundType sound) {
    if (SoundManager::Instance) SoundManager::Instance->PlayFxSound(sound);
}

}  // namespace

void Character::Reflect(eng::FieldVisitor& v) {
    v("IsRescued", IsRescued);
    v("IsAlive", IsAlive);
    v("IsMainCharacter", IsMainCharacter);
    v("allowMovingAtStart", allowMovingAtStart);
    v("allowMoving", allowMoving);
    v("movingType", movingType);
    v("currentMovingDirection", currentMovingDirection);
    v("defaultSpeed", defaultSpeed);
    v("isOnGound", isOnGound);
    v("bodyCollider", bodyCollider);
    v("rescueCollider", rescueCollider);
    v("state", state);
    v("isInCombat", isInCombat);
    v("isInTargetPowerArea", isInTargetPowerArea);
    v("istargeted", istargeted);
    v("_isAttacking", _isAttacking);
    v("baseballBat", baseballBat);
    v("rope", rope);
}

std::string Character::RunTrigger() {
    return "run_" + std::to_string(kRunAnimNumber);
}

Level* Character::OwnerLevel() const {
    return GetComponentInParent<Level>(true);
}

bool Character::IsCombatLevel() const {
    const Level* level = OwnerLevel();
    return level && level->type == LevelType::COMBAT;
}

bool Character::IsStopped() {
    return GameManager::Instance && GameManager::Instance->currentGameState == GameState::STOP;
}

bool Character::SetTrigger(const std::string& trigger) {
    eng::Animator* anim = Anim();
    if (!anim) return false;
    // The latest request wins: a trigger still pending from earlier (a run asked for during a
    // blend, say) must not replace the animation asked for now.
    static const char* const kTriggers[] = {"tied",   "idle",    "scare",      "push",
                                            "attack", "victory", "saving_NPC", "falling_from_pin",
                                            "run_1",  "death_0", "death_1"};
    // Each trigger used by this class must be in this table, or an old request for it stays
    // pending beside the new one. "run_1" is written out, so a change of kRunAnimNumber needs a
    // change here too. HasParameter skips triggers that a controller does not have.
    for (const char* other : kTriggers)
        if (trigger != other && anim->HasParameter(other)) anim->ResetTrigger(other);
    anim->SetTrigger(trigger);
    return true;
}

bool Character::IsRunning() const {
    const eng::Animator* anim = Anim();
    if (!anim) return false;
    std::string clip = anim->CurrentClipName();
    // The lambda takes unsigned char because toupper is undefined for negative values, which a
    // plain char can hold.
    std::transform(clip.begin(), clip.end(), clip.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Searching backwards from position 0 can match only at the start: "Run_Fast" passes,
    // "Idle_Run" does not.
    return clip.rfind("RUN", 0) == 0;
}

// ---- life ----

void Character::OnCreate() {
    if (!IsMainCharacter) return;
    // A plain overwrite: if two characters of a level carry the flag, the one created last stays
    // registered.
    if (Level* level = OwnerLevel()) level->mainCharacter = this;
}

void Character::OnStart() {
    // Both lookups come before OnPrepareGame, whose triggers go through Anim() and would be
    // dropped without the animator.
    _animator = eng::Ref<eng::Animator>(GetComponentInChildren<eng::Animator>());
    _rigid = eng::Ref<eng::Rigidbody2D>(GetComponent<eng::Rigidbody2D>());
    OnPrepareGame();
    // Nothing reads it, so it comes from the general generator and leaves seeded runs alone.
    targetRunAnim = eng::Random::General().Range(0, 5);
}

void Character::OnPrepareGame() {
    // When allowMovingAtStart is false, the StopMoving at the end returns at once and the "tied"
    // trigger set below stays in force.
    allowMoving = allowMovingAtStart;
    if (Level* level = OwnerLevel())
        level->OnAddOnCharacterToCharacterList(this);
    else
        eng::Log::Error("Character " + name() + " is not inside a level");
    if (baseballBat) baseballBat->SetActive(false);
    if (!IsRescued) {
        if (rope) rope->SetActive(true);
        SetTrigger("tied");
    }
    // The first character prepared after a screen cover lifts it; without a fader there is no
    // cover to lift.
    if (Fading::Instance) {
        // A failing fader is only logged, so the character is still shown and stopped below.
        try {
            Fading::Instance->FadingOut();
        } catch (const std::exception& e) {
            eng::Log::Error(std::string("ERROR while FadingOut: ") + e.what());
        }
    }
    gameObject()->SetActive(true);
    // Before the first frame the model is not known yet: walking is off, the "idle" is skipped.
    StopMoving(false);
}

void Character::OnStartGame() {
    if (allowMovingAtStart) OnChangeMovingDirection(currentMovingDirection, true);
}

// ---- walking ----

void Character::OnUpdate() {
    // Outside play neither the walk nor the arrival at a job place is processed.
    if (!GameManager::IsPlaying()) return;
    if (allowMoving) {
        const float step = eng::Time::deltaTime() * defaultSpeed;
        // Any direction but LEFT gives a positive step. At speed 5 and a frame of 0.02 s the step
        // is 0.1 units.
        const float dx = currentMovingDirection == MovingDirection::LEFT ? -step : step;
        transform().Translate({dx, 0, 0});
    }

    Level* level = OwnerLevel();
    eng::GameObject* place = targetPositionWhileDoingTargetPower->get();
    // The rest concerns only a character on its way to a job place; without an assigned place it
    // just keeps walking.
    if (!level || level->type != LevelType::POWER || !isInTargetPowerArea || !place) return;
    const eng::Vec3 here = transform().position();
    const eng::Vec3 there = place->transform().position();
    const float distance = std::hypot(there.x - here.x, there.y - here.y);
    if (distance > kJobPlaceReach || !IsLivingAndRescued()) return;
    // Flag and place are cleared before the level is told, so one arrival is reported once.
    isInTargetPowerArea = false;
    targetPositionWhileDoingTargetPower->Reset();
    // StopMoving asks for "idle" and SetTrigger then withdraws it in favour of "push". In the
    // other order "idle" would cancel the push.
    StopMoving(false);
    SetTrigger("push");
    level->OnAddingOneCharacterDoingJobPower(this);
}

void Character::OnChangeMovingDirection(MovingDirection movingDirection, bool allowMovingNow) {
    if (IsStopped() || !IsLiving() || !IsRescued) return;
    currentMovingDirection = movingDirection;
    allowMoving = allowMovingNow;
    // NONE has already stored the direction and the walking flag here; animation and facing stay
    // as they were.
    if (movingDirection == MovingDirection::NONE) return;
    if (!allowMovingNow)
        SetTrigger("idle");
    else if (!IsRunning())
        SetTrigger(RunTrigger());
    TurnModel(movingDirection);
}

void Character::TurnModel(MovingDirection direction) {
    eng::Animator* anim = Anim();
    if (!anim) return;
    const eng::Vec3 forward = direction == MovingDirection::RIGHT ? eng::Vec3{1, 0, 0} : eng::Vec3{-1, 0, 0};
    // The earlier turn is killed first, since two tweens on one rotation would pull against each
    // other after a quick reversal.
    if (*_turn) (*_turn)->Kill();
    // Only the animator's transform turns. The root, which carries the walk and the body, keeps
    // its rotation.
    _turn = eng::DORotateQuaternion(anim->transform(), eng::Quat::LookRotation(forward), kTurnDuration);
}

void Character::StopMoving(bool playScareAnimation) {
    // A character that already stands gets no trigger, so callers that need "idle" in that case
    // must set it themselves, as OnTouchPin does.
    if (!allowMoving) return;
    allowMoving = false;
    SetTrigger(playScareAnimation ? "scare" : "idle");
}

void Character::StartMoving() {
    if (_isAttacking || allowMoving || !IsLiving()) return;
    allowMoving = true;
    if (!IsRunning()) SetTrigger(RunTrigger());
}

// ---- contacts ----

void Character::OnTriggerBegin2D(eng::Collider2D* other) {
    if (!other || !other->gameObject()) return;
    eng::GameObject* obj = other->gameObject();

    if (obj->CompareTag("Player")) {
        // The companion handles its own rescue: this object is the one touched, and the argument
        // is the character that owns the touching collider.
        OnTouchedByMainCharacter(obj->GetComponentInParent<Character>(true));
        return;
    }
    if (obj->CompareTag("BreakableBrick")) {
        auto& bricks = *_bricks;
        // Entries whose brick no longer exists are dropped here, because their count may never be
        // brought down by an end contact.
        std::erase_if(bricks, [](const BrickTouch& b) { return !b.brick; });
        auto it =
            std::find_if(bricks.begin(), bricks.end(), [obj](const BrickTouch& b) { return b.brick == obj; });
        if (it != bricks.end()) {
            ++it->colliders;  // another of this character's colliders on a brick it is in already
            return;
        }
        // The brick is recorded even for a tied or dead character. One that is freed while inside
        // a brick therefore does not enter the area until it has left and touched a brick again.
        bricks.push_back({eng::Ref<eng::GameObject>(obj), 1});
        if (IsLivingAndRescued()) OnEnterTargetPowerArea();
        return;
    }
    // The name is only a first filter, and case matters; OnTouchPin still needs a Pin component on
    // the object or a parent.
    if (obj->name().find("Pin") != std::string::npos) OnTouchPin(obj);
}

void Character::OnTriggerEnd2D(eng::Collider2D* other) {
    if (!other || !other->gameObject() || !other->gameObject()->CompareTag("BreakableBrick")) return;
    auto& bricks = *_bricks;
    const eng::GameObject* obj = other->gameObject();
    auto it =
        std::find_if(bricks.begin(), bricks.end(), [obj](const BrickTouch& b) { return b.brick == obj; });
    // With two colliders in a brick the count goes 2, 1, 0, and the entry goes at 0. Only then
    // does the next touch count as a new entry and raise the speed again.
    if (it != bricks.end() && --it->colliders <= 0) bricks.erase(it);
}

void Character::OnTouchedByMainCharacter(Character* mainCharacter) {
    if (!mainCharacter || mainCharacter == this || !mainCharacter->IsLiving()) return;
    // The rescue trigger goes at the first touch, so a second touch finds none.
    if (!rescueCollider || !rescueCollider->gameObject()->activeInHierarchy()) return;
    rescueCollider->gameObject()->SetActive(false);
    // The trigger object is already off at this point, so a dead companion uses up its rescue
    // trigger too.
    if (!IsLiving() || IsRescued) return;

    // Set at once, not after the delays: the last callback's OnChangeMovingDirection would refuse
    // a companion that is not rescued.
    IsRescued = true;
    eng::Log::Info("RESCUED");
    eng::Ref<Character> main(mainCharacter);
    // The main character stops at 0.2 s and both walk on at 1.0 s. The callbacks hold the main
    // character as a reference they can test, but this companion as a plain pointer, which is why
    // the sequence is linked to it.
    eng::Tween::Sequence()
        ->AppendInterval(kRescueStopDelay)
        .AppendCallback([main] {
            if (!main) return;
            main->allowMoving = false;
            main->SetTrigger("saving_NPC");
        })
        .AppendInterval(kRescueWalkOnDelay)
        .AppendCallback([this, main] {
            if (rope) rope->SetActive(false);
            // If the companion died or play stopped during the delays, this call is ignored and it
            // stays where it is.
            OnChangeMovingDirection(currentMovingDirection, true);
            if (main && main->IsLiving()) main->OnChangeMovingDirection(main->currentMovingDirection, true);
        })
        .SetLink(*this);
}

void Character::OnTouchPin(eng::GameObject* pinObject) {
    Pin* pin = pinObject->GetComponent<Pin>();
    if (!pin) pin = pinObject->GetComponentInParent<Pin>(true);
    if (!pin) return;
    if (pin->forceStopMovingCharacter && IsLiving()) {
        // Set directly because StopMoving gives no trigger to a character that already stands.
        SetTrigger("idle");
        StopMoving(false);
        return;
    }
    switch (pin->forceMovingDirection) {
        case MovingDirection::LEFT:
            OnChangeMovingDirection(MovingDirection::LEFT, true);
            return;
        case MovingDirection::RIGHT:
            OnChangeMovingDirection(MovingDirection::RIGHT, true);
            return;
        case MovingDirection::NONE: {
            eng::Rigidbody2D* body = _rigid->get();
            const float vy = body && body->hasBody() ? body->velocity().y : 0.0f;
            // A pin without orders changes only the animation, and only if the ground sensor
            // reports contact while the body still moves vertically at 0.2 or more. Without a body
            // the speed counts as 0.
            if (IsLiving() && Anim() && isOnGound && std::fabs(vy) >= 0.2f) SetTrigger("idle");
            return;
        }
    }
}

// ---- areas and pickups ----

void Character::OnEnterTargetPowerArea() {
    if (!IsLivingAndRescued()) return;
    allowMoving = true;
    isInTargetPowerArea = true;
    // The factor builds up with each call: 5 becomes 7.5, then 11.25. The brick count in
    // OnTriggerBegin2D keeps several colliders on one brick from applying it repeatedly.
    defaultSpeed *= 1.5f;
    Level* level = OwnerLevel();
    if (!level || level->targetPositionsWhileDoingTargetPower.empty()) return;
    auto& places = level->targetPositionsWhileDoingTargetPower;
    // The place is taken off the level's list, so the next character to enter gets a different
    // one; places go out in list order.
    targetPositionWhileDoingTargetPower = places.front();
    places.erase(places.begin());
}

void Character::OnEnterCombatArea() {
    isInCombat = true;
    allowMoving = false;
    defaultSpeed *= 1.75f;
}

void Character::OnEnterTargetCarArea() {
    allowMoving = true;
    defaultSpeed *= 1.5f;
}

void Character::OnPickingBaseballItem() {
    PlaySound(SoundType::PICK_UP_BASE_BALL_BAT);
    if (baseballBat) baseballBat->SetActive(true);
}

// ---- death and combat ----

void Character::OnDeath(int forceAnim) {
    allowMoving = false;
    // The state changes before the level is told, so a check of IsLiving during the report already
    // sees this character as dead.
    state = LivingObjectState::DEATH;
    if (forceAnim == -1) forceAnim = eng::Random::Range(0, 2);
    if (rope) rope->SetActive(false);
    SetTrigger("death_" + std::to_string(forceAnim));
    if (Level* level = OwnerLevel()) level->OnOneCharacterDeath();
    PlaySound(SoundType::DIE_BY_THORN_TRAP);
}

void Character::OnDeathComplete() {
    if (IsCombatLevel()) gameObject()->SetActive(false);
}

void Character::OnAttack() {
    if (_isAttacking) return;
    eng::Log::Info("ATTACK FROM CHARACTER");
    _isAttacking = true;
    // Outside combat levels being attacked only halts the character; no attack animation is
    // requested. StartMoving then refuses to walk, as _isAttacking stays set.
    if (!IsCombatLevel()) {
        StopMoving(false);
        return;
    }
    // Cleared directly instead of through StopMoving, which would ask for "idle" first.
    allowMoving = false;
    SetTrigger("attack");
    PlaySound(SoundType::POLICE_HIT);
}

void Character::OnAttackDone() {
    eng::Log::Info("CHARACTER ATTACK DONE");
    // From the hit on the fighter takes no part in physics: the body leaves the simulation and the
    // colliders of the whole hierarchy are disabled.
    if (eng::Rigidbody2D* body = _rigid->get()) body->SetSimulated(false);
    for (eng::Collider2D* c : gameObject()->GetComponentsInChildren<eng::Collider2D>(true))
        c->SetEnabled(false);
    state = LivingObjectState::DEATH;
    // Outside combat levels only the state changes, with no death animation, sound or report to
    // the level.
    if (IsCombatLevel()) OnDeath(-1);
}

void Character::OnAttackCompleted() {
    if (!IsCombatLevel()) return;
    eng::Log::Info("CHARACTER ATTACK COMPLETED");
    OnDeath(-1);
}

// ---- end of a level ----

void Character::OnEndGame(EndGameType type) {
    if (type != EndGameType::WIN || !IsLiving() || *endgameThread) return;
    const float delay = eng::Random::Range(0.0f, 1.0f);
    // Storing the sequence blocks a second celebration, and CharacterFace reads the same field to
    // show joy during the delay.
    endgameThread = eng::Tween::Sequence()
                        ->AppendInterval(delay)
                        .AppendCallback([this] {
                            eng::Animator* anim = Anim();
                            // Up to a second has passed, so life is tested again; a model already
                            // in "Victory" is not restarted.
                            if (IsLiving() && (!anim || anim->CurrentClipName() != "Victory"))
                                SetTrigger("victory");
                        })
                        .SetLink(*this);
    StopMoving(false);
}
