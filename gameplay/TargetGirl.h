// The captive girl: tied up with a rope until the main character (tag "Player") reaches her.
// On that touch the rescue runs as one sequence: 0.06 s later the main character stops and
// frees her ("saving_NPC"); 0.8 s after that, if play still runs, the rope falls, she turns to
// her rescuer, the main character celebrates and the level is won (WinType Girl, forced); 0.1 s
// later her thanks sound and 0.25 s after that her victory dance follow. Companions touching her
// do not free her.
//
// A bomb can kill her (OnDeath): the game stops at once and the level is lost 0.25 s later.
// A restart from the HUD kills a rescue in progress (ActionOnForceRestart). Every contact she
// gets during play, from anything, adds one more ActionOnForceRestart to the level manager's
// restart list; only the HUD's restart runs and clears that list (a handler left by a girl whose
// level has gone does nothing).
//
// Every touch of the main character during play starts a rescue sequence, also while one runs:
// the first to reach its untie step wins the level (and stops the game), so the untie step of a
// later one finds the game stopped and does nothing. Her thanks and dance need her freed (a
// rescue cut short by a bomb or a restart cheers nobody). `_thread` holds the latest.
#pragma once

#include "core/GameTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/tween/Sequence.h"

class TargetGirl : public eng::Component {
    ENG_COMPONENT(TargetGirl)

    LivingObjectState state = LivingObjectState::LIVING;
    eng::Ref<eng::GameObject> rope;
    // Her solid body, as opposed to the trigger characters walk into.
    eng::Ref<eng::BoxCollider2D> bodyCollider;
    // The first animator of the girl or her children, cached on the first frame; it sits on her
    // model, the part that turns towards her rescuer.
    eng::Ref<eng::Animator> _animator;
    eng::Ref<eng::Rigidbody2D> _rigibody2D;
    // The latest rescue started, if any.
    eng::Runtime<eng::SequencePtr> _thread;

    // Steps of the rescue.
    static constexpr float kStopRescuerDelay = 0.06f;
    static constexpr float kUntieDelay = 0.8f;
    static constexpr float kTurnTime = 0.1f;
    static constexpr float kThanksDelay = 0.1f;
    static constexpr float kDanceDelay = 0.25f;
    static constexpr int kVictoryAnimation = 3;
    // From her death to the lost level.
    static constexpr float kLoseDelay = 0.25f;

    void Reflect(eng::FieldVisitor& v) override;
    void OnStart() override;
    void OnTriggerBegin2D(eng::Collider2D* other) override;

    eng::Rigidbody2D* _rigid() const { return _rigibody2D.get(); }
    bool IsLiving() const { return state == LivingObjectState::LIVING; }
    // True once the rescue has won the level.
    bool isFreed() const { return *_freed; }

    // Killed (by a bomb): forceAnim 0 or 1 picks the death animation, -1 draws one of the two.
    void OnDeath(int forceAnim);
    // Stops a rescue in progress, jumping it to its end.
    void ActionOnForceRestart();

private:
    void AddRestartHook();
    void StartRescue(eng::GameObject* rescuer);
    void Untie(eng::GameObject* rescuer);

    eng::Runtime<bool> _freed;
};
