/*
 * Gives the tied girl two endings: a timed rescue, begun by the player's touch, and a death
 * through OnDeath. The two meet in the game state: the untying step requires play to be running
 * and OnDeath sets STOP, so a death before the untying prevents the win. `_freed` ties the later
 * thanks and dance to a rescue that succeeded.
 */
#include "gameplay/TargetGirl.h"

#include <string>

#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/platform/Random.h"
#include "engine/tween/TweenBuilders.h"
#include "gameplay/Character.h"
#include "gameplay/TargetSupport.h"

void TargetGirl::Reflect(eng::FieldVisitor& v) {
    v("state", state);
    v("rope", rope);
    v("bodyCollider", bodyCollider);
    v("_animator", _animator);
    v("_rigibody2D", _rigibody2D);
}

void TargetGirl::OnStart() {
    _animator = GetComponentInChildren<eng::Animator>();
    _rigibody2D = GetComponent<eng::Rigidbody2D>();
}

void TargetGirl::OnTriggerBegin2D(eng::Collider2D* other) {
    if (!GameManager::IsPlaying() || !other || !other->gameObject()) return;
    // Runs on each contact during play, before the tag is checked, so several contacts add several
    // listeners. The first one called clears `_thread`, and the others then find nothing to kill.
    AddRestartHook();
    // A mate's touch gets no further than this; only the player starts the rescue.
    if (!other->gameObject()->CompareTag("Player")) return;
    StartRescue(other->gameObject());
}

void TargetGirl::AddRestartHook() {
    if (!LevelManager::Instance) {
        eng::Log::Error("TargetGirl " + name() + ": no LevelManager to register the restart with");
        return;
    }
    // The listener is kept by the LevelManager and may be called when the girl is gone, hence the
    // reference that is checked at the call.
    eng::Ref<TargetGirl> self = this;
    LevelManager::Instance->actionsOnForeceRestart.AddListener([self] {
        if (TargetGirl* girl = self.get()) girl->ActionOnForceRestart();
    });
}

void TargetGirl::StartRescue(eng::GameObject* rescuerObject) {
    // The steps run later, so the rescuer is held by reference and looked up again in each step
    // that uses it.
    eng::Ref<eng::GameObject> rescuer = rescuerObject;
    *_thread = eng::Tween::Sequence();
    (*_thread)
        ->AppendInterval(kStopRescuerDelay)
        .AppendCallback([rescuer] {
            eng::GameObject* r = rescuer.get();
            Character* character = r ? r->GetComponentInParent<Character>(true) : nullptr;
            // Leaves this step only; the sequence still goes on to the untying.
            if (!character) return;
            character->allowMoving = false;
            target::SetCharacterTrigger(character, "saving_NPC");
        })
        .AppendInterval(kUntieDelay)
        .AppendCallback([this, rescuer] {
            // Only the latest rescue is killed by a restart; an earlier one still running must
            // not win the rebuilt level once play starts again, so a girl whose level has been
            // put away (deactivated at the rebuild) frees nobody.
            if (GameManager::IsPlaying() && gameObject()->activeInHierarchy()) Untie(rescuer.get());
        })
        .AppendInterval(kThanksDelay)
        .AppendCallback([this] {
            // She thanks and dances only once freed: a rescue cut short by a bomb or a restart
            // (which jumps the sequence to its end) would otherwise cheer over her death or
            // over the restart.
            if (*_freed && gameObject()->activeInHierarchy()) target::PlayFx(SoundType::RESCUE_GIRL_SUCCESS);
        })
        .AppendInterval(kDanceDelay)
        .AppendCallback([this] {
            if (*_freed && gameObject()->activeInHierarchy())
                target::SetTrigger(_animator.get(), "victory_" + std::to_string(kVictoryAnimation));
        })
        .SetLink(*this);
}

void TargetGirl::Untie(eng::GameObject* rescuer) {
    *_freed = true;
    if (rope) rope->SetActive(false);
    target::SetTrigger(_animator.get(), "untied");
    Character* character = rescuer ? rescuer->GetComponentInParent<Character>(true) : nullptr;
    target::SetCharacterTrigger(character, "victory");
    // Without an animator the girl's own object is turned instead of the model.
    eng::GameObject* model = _animator ? _animator->gameObject() : gameObject();
    if (rescuer) {
        // A rescuer at x = 3 and a girl at x = 5 give false, so she turns towards -x; equal
        // positions do the same.
        const bool rescuerOnTheRight = rescuer->transform().position().x > transform().position().x;
        const eng::Vec3 look{rescuerOnTheRight ? 1.0f : -1.0f, 0, 0};
        eng::DORotateQuaternion(model->transform(), eng::Quat::LookRotation(look), kTurnTime);
    }
    eng::Log::Info("TargetGirl " + name() + " freed");
    // The win is declared before the thanks and the dance, which follow from the same sequence.
    target::EndGame("TargetGirl", EndGameType::WIN, true, WinType::Girl);
}

void TargetGirl::OnDeath(int forceAnim) {
    // Only a death during play counts. The STOP set below makes a second call return here, so the
    // loss is not scheduled twice.
    if (!GameManager::IsPlaying()) return;
    state = LivingObjectState::DEATH;
    // A value other than -1 is used as it is: 1 sends "death_1".
    const int animation = forceAnim == -1 ? eng::Random::Range(0, 2) : forceAnim;
    target::SetTrigger(_animator.get(), "death_" + std::to_string(animation));
    if (rope) rope->SetActive(false);
    // Must come now and not with the delayed loss, or a pending rescue could still untie her and
    // win in between.
    GameManager::Instance->currentGameState = GameState::STOP;
    eng::Log::Info("TargetGirl " + name() + " died");
    eng::Tween::Sequence()
        ->AppendInterval(kLoseDelay)
        .AppendCallback([] { target::EndGame("TargetGirl", EndGameType::LOSE, true, WinType::Car); })
        .SetLink(*this);
    target::PlayFx(SoundType::DIE_BY_THORN_TRAP);
}

void TargetGirl::ActionOnForceRestart() {
    // Completing the sequence runs its remaining steps instead of dropping them, which is why
    // those steps check the state themselves.
    if (*_thread) (*_thread)->Kill(true);
    *_thread = nullptr;
}
