// A police officer (or a dog: an officer whose object name starts with "Dog") of a level.
//
// The officer stands until a rescued, living character enters its detection trigger with a clear
// line of sight, then takes it as its target for good. A hand officer runs at the target and
// strikes; a gun officer turns towards it and fires bullets. The attack starts when the target is
// within `attackRange` at nearly the same height (less than 0.2 apart vertically).
//
// Outside combat levels a hand strike throws the target back and kills it, after which the
// officer takes no further part; a gun officer fires again 0.5 s after each attack clip ends. In
// combat levels the target fights back and both die, except that the last officer of the combat
// area survives when fewer than two rescued characters are left alive.
//
// The root carries the 2D rigid body and a box collider; the animated model is a child with an
// Animator (the first one among the children), turned by look rotations towards -x or +x. Its
// drawing under the rig must face the way of that look rotation (the parts are drawn facing +x,
// so the rig is counter-turned by -90° about y), or an officer turned towards its target shows
// it his back and fires away from it. The controller has the triggers "run", "attack",
// "shoot", "idle", "idle_with_gun", "death_0" and "death_1". The model's clip events reach this
// component as the messages "OnAttackDone", "OnAttackCompleted" and "OnDeathComplete".
#pragma once

#include <string>

#include "core/GameTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/tween/Tween.h"

class Character;
class Level;

class Police : public eng::Component {
    ENG_COMPONENT(Police)

    // Chase speed of a hand officer, world units per second.
    float speed = 2;
    // The detection trigger: its bounds shape the sight-line test, and its object is hidden
    // while a hand attack runs.
    eng::Ref<eng::Collider2D> chasingCollider;
    // HAND runs and strikes, GUN turns and shoots. Authored as "attackType" in content.
    AttackType type = AttackType::HAND;
    // Distance (x-y plane) at which the attack starts.
    float attackRange = 1.5f;
    // Layers whose solid colliders block the line of sight (bit mask).
    int blockLayers = 0;
    // DEATH ends all activity.
    LivingObjectState state = LivingObjectState::LIVING;
    // Kept for content.
    bool isInCombatTarget = false;
    // Kept for content.
    eng::Ref<eng::GameObject> gunObject;
    // Muzzle points used when the target is on the left / on the right.
    eng::Ref<eng::GameObject> bulletStartPositionLeft;
    eng::Ref<eng::GameObject> bulletStartPositionRight;
    // The bullet template.
    eng::AssetRef<eng::GameObject> bulletPrefab;
    // The officer pursues `chasingTarget` in its physics step.
    bool _shouldChasingCharacter = false;
    // The chase has begun (the run trigger is sent once).
    bool _isChasingCharacter = false;
    bool _isAttacking = false;
    // Kept for content.
    bool _shouldAttacking = false;
    // The character chosen as target: set once, never cleared (not even when it dies).
    eng::Ref<eng::GameObject> chasingTarget;

    // Runtime state.
    eng::Runtime<eng::Ref<eng::Rigidbody2D>> _rigibody2D;
    eng::Runtime<eng::Ref<eng::Animator>> _animator;

    // Vertical distance from which the officer neither attacks nor steers.
    static constexpr float kHeightTolerance = 0.2f;
    // Seconds of the model's turn, and the delay before the turn of an attack.
    static constexpr float kTurnDuration = 0.1f;
    static constexpr float kAttackTurnDelay = 0.1f;
    // A gun officer aims again this long after its attack clip ended.
    static constexpr float kReaimDelay = 0.5f;
    // Knock-back of a hand strike and the widening of the victim's box collider.
    static constexpr float kStrikeKnockBack = 8;
    static constexpr float kWidenVictim = 2.2f;

    void Reflect(eng::FieldVisitor& v) override;
    void OnStart() override;
    void OnFixedUpdate() override;
    void OnTriggerBegin2D(eng::Collider2D* other) override;
    void OnTriggerStay2D(eng::Collider2D* other) override;

    // The officer's 2D body (none before the first frame).
    eng::Rigidbody2D* _rigid() const { return _rigibody2D->get(); }
    // The model's state machine (none before the first frame).
    eng::Animator* Anim() const { return _animator->get(); }

    // Stops chasing and stands idle (a won level); a dead officer keeps its death clip.
    void StopMoving();
    // Starts the attack on the target: "shoot" for a gun officer, "attack" for a hand officer.
    void DoAttack();
    // The moment of the blow or the shot.
    void OnAttackDone();
    // The end of the attack clip.
    void OnAttackCompleted();
    // The death clip has ended: the officer's object is deactivated.
    void OnDeathComplete();
    // Dies: -1 draws the death animation (0 or 1). The level is not told.
    void OnDeath(int forceAnim = -1);

    bool IsLiving() const { return state == LivingObjectState::LIVING; }
    bool IsDog() const;
    // The level among this officer's parents, or none.
    Level* OwnerLevel() const;
    // The character on `chasingTarget`, or none.
    Character* TargetCharacter() const;
    // Sets a trigger on the model; false when there is no model state machine.
    bool SetTrigger(const std::string& trigger);

private:
    void OnCharacterContact(eng::Collider2D* other, bool begins);
    bool TargetIsOnTheRight() const;
    void TurnModelTowardsTarget(float delay);
    void ShowChasingCollider(bool on);
    void FireBullet();
    void StrikeTarget();

    eng::Runtime<eng::TweenPtr> _turn;
};
