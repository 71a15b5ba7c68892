// A character of a level: the player's main character (tag "Player") or a companion (tag
// "PlayerMate"). It walks sideways at `defaultSpeed` while `allowMoving` is set and play runs,
// falls under physics, turns when pins and steering zones tell it to, frees tied companions by
// touching them, dies in hazards, fights police in combat levels, walks to its job place in power
// levels and celebrates a win. Deaths are reported to the level, which decides losses.
//
// The root carries the 2D rigid body and colliders; the animated model is a child with an
// Animator (the first one among the children) whose controller has the triggers "tied", "idle",
// "scare", "push", "attack", "victory", "saving_NPC", "falling_from_pin", "run_1", "death_0"
// and "death_1". A running clip's name starts with "RUN" (any case); the celebration clip is
// named "Victory". A character without an animated model plays no animation and turns nothing;
// everything else works the same.
#pragma once

#include <string>
#include <vector>

#include "core/GameTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/tween/Tween.h"

class Level;

class Character : public eng::Component {
    ENG_COMPONENT(Character)

    // False for a tied companion until the main character frees it. Direction changes are
    // ignored until then, and the level's rules count rescued characters only.
    bool IsRescued = true;
    // Kept for content; the living state is `state`.
    bool IsAlive = true;
    // The character registers itself as its level's main character when it is created.
    bool IsMainCharacter = false;
    // The main character starts walking when play starts.
    bool allowMovingAtStart = false;
    bool allowMoving = true;
    // Kept for content.
    MovingType movingType = MovingType::LOOK_FORWARD_TO_TARGET;
    MovingDirection currentMovingDirection = MovingDirection::LEFT;
    // World units per second; the combat area, the car and the job area multiply it.
    float defaultSpeed = 5;
    // Written by the ground sensor.
    bool isOnGound = false;
    // Kept for content.
    eng::Ref<eng::Collider2D> bodyCollider;
    // The trigger through which the main character frees this companion (optional); its object is
    // deactivated at the first touch of a living main character.
    eng::Ref<eng::Collider2D> rescueCollider;
    // LIVING, then DEATH for good.
    LivingObjectState state = LivingObjectState::LIVING;
    bool isInCombat = false;
    // Walking to the job place of a power level.
    bool isInTargetPowerArea = false;
    // A police officer chases this character.
    bool istargeted = false;
    // Fighting back; set once and never cleared.
    bool _isAttacking = false;
    // The bat prop, hidden at preparation and shown on pickup.
    eng::Ref<eng::GameObject> baseballBat;
    // The rope shown while the character is tied.
    eng::Ref<eng::GameObject> rope;

    // Runtime state.
    eng::Runtime<eng::Ref<eng::Animator>> _animator;
    eng::Runtime<eng::Ref<eng::Rigidbody2D>> _rigid;
    eng::Runtime<eng::Ref<eng::GameObject>> targetPositionWhileDoingTargetPower;
    // The celebration; its presence marks that the celebration has begun.
    eng::Runtime<eng::SequencePtr> endgameThread;
    // Drawn from 0 to 4 on the first frame.
    eng::Runtime<int> targetRunAnim;

    // Seconds of the model's turn towards a new direction.
    static constexpr float kTurnDuration = 0.12f;
    // Distance (x-y plane) at which a job place counts as reached.
    static constexpr float kJobPlaceReach = 0.2f;
    // Rescue: the main character stops after the first delay and both walk on after the second.
    static constexpr float kRescueStopDelay = 0.2f;
    static constexpr float kRescueWalkOnDelay = 0.8f;
    // The run trigger is "run_{0}" with this number.
    static constexpr int kRunAnimNumber = 1;

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnTriggerBegin2D(eng::Collider2D* other) override;
    void OnTriggerEnd2D(eng::Collider2D* other) override;

    // The model's state machine (none before the first frame).
    eng::Animator* Anim() const { return _animator->get(); }

    // Registers with the level, lifts a screen cover, shows the character and makes it stand
    // still (a tied companion shows its rope).
    void OnPrepareGame();
    // Walks in the authored direction if the character walks at start.
    void OnStartGame();
    // Takes a new walking direction; ignored once play has stopped, for a dead character and for
    // one that is not rescued. LEFT and RIGHT turn the model; NONE only switches walking.
    void OnChangeMovingDirection(MovingDirection movingDirection, bool allowMoving);
    // Stops walking (only if it was walking): "scare" or "idle".
    void StopMoving(bool playScareAnimation);
    // Walks on in the current direction unless attacking, walking already or dead.
    void StartMoving();
    // Dies: -1 draws the death animation (0 or 1). Every call reports to the level again.
    void OnDeath(int forceAnim = -1);
    // The death animation has ended: the body disappears in combat levels.
    void OnDeathComplete();
    // A police officer fights this character.
    void OnAttack();
    // Events of the attack animation: the hit, and the end of the clip.
    void OnAttackDone();
    void OnAttackCompleted();
    // On a won level a living character stops and starts "victory" within a second.
    void OnEndGame(EndGameType type);
    void OnEnterCombatArea();
    void OnEnterTargetCarArea();
    // Speeds up and takes the next job place of the level.
    void OnEnterTargetPowerArea();
    void OnPickingBaseballItem();

    bool IsLiving() const { return state == LivingObjectState::LIVING; }
    bool IsLivingAndRescued() const { return IsLiving() && IsRescued; }
    // A clip whose name starts with "RUN" (any case) is playing.
    bool IsRunning() const;
    // The level among this character's parents, or none.
    Level* OwnerLevel() const;
    // "run_1".
    static std::string RunTrigger();

    // Sets a trigger on the model; false when there is no model state machine.
    bool SetTrigger(const std::string& trigger);

private:
    void TurnModel(MovingDirection direction);
    void OnTouchedByMainCharacter(Character* mainCharacter);
    void OnTouchPin(eng::GameObject* pinObject);
    bool IsCombatLevel() const;
    static bool IsStopped();

    // Bricks this character's colliders overlap (one entry per brick, with a collider count): a
    // brick counts as entered when the first of the character's colliders touches it.
    struct BrickTouch {
        eng::Ref<eng::GameObject> brick;
        int colliders = 0;
    };
    eng::Runtime<std::vector<BrickTouch>> _bricks;
    eng::Runtime<eng::TweenPtr> _turn;
};
