/*
 * Collects living characters that touch the car's trigger, takes them in one by one and ends the
 * level once there is nobody left to wait for. The trigger callback fills `characters`; OnUpdate
 * empties it, through death or through JumpIn, and then calls Leave. `_isOpenned` gates that
 * update, so a car that has not been opened does not leave, however empty its list is.
 */
#include "gameplay/TargetCar.h"

#include <cmath>

#include "core/GameManager.h"
#include "core/Level.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenBuilders.h"
#include "gameplay/BreakbleBrick.h"
#include "gameplay/Character.h"
#include "gameplay/TargetSupport.h"

void TargetCar::Reflect(eng::FieldVisitor& v) {
    v("distanceToJumpIn", distanceToJumpIn);
    v("endPosition", endPosition);
    v("_animator", _animator);
    v("_isOpenned", _isOpenned);
    v("characters", characters);
}

void TargetCar::OnStart() {
    _animator = GetComponentInChildren<eng::Animator>();
}

void TargetCar::OnTriggerBegin2D(eng::Collider2D* other) {
    if (!other || !other->gameObject()) return;
    eng::GameObject* obj = other->gameObject();
    // This branch asks for no game state: Leave has already set STOP when the car drives into
    // bricks.
    if (obj->CompareTag("BreakableBrick")) {
        BreakBrick(obj);
        return;
    }
    Character* character = target::CharacterOf(other);
    if (character && character->IsLiving()) OnCharacterEntered(character);
}

void TargetCar::OnCharacterEntered(Character* character) {
    // The car's pull, on every entry: the character walks on, faster, towards the car.
    character->OnEnterTargetCarArea();
    characters.emplace_back(character);
    if (!_isOpenned) {
        _isOpenned = true;
        target::SetTrigger(_animator.get(), "open");
    }
}

void TargetCar::BreakBrick(eng::GameObject* brick) {
    // Body and collider go off before the breakable is looked up, so a brick without that
    // component still stops being an obstacle and only logs an error.
    if (auto* body = brick->GetComponent<eng::Rigidbody2D>()) body->SetSimulated(false);
    if (auto* collider = brick->GetComponent<eng::Collider2D>()) collider->SetEnabled(false);
    BreakbleBrick* breakable = brick->GetComponentInChildren<BreakbleBrick>();
    if (!breakable) {
        eng::Log::Error("ERROR while get BreakableBrick component");
        return;
    }
    breakable->OnBreakingBrick();
}

void TargetCar::OnUpdate() {
    if (!_isOpenned || !GameManager::IsPlaying()) return;
    const eng::Vec3 carPosition = transform().position();
    // Runs backwards because entries are erased on the way: removing index 2 of 4 shifts only the
    // old index 3, which has already been visited.
    for (int i = static_cast<int>(characters.size()) - 1; i >= 0; --i) {
        Character* character = characters[i].get();
        // A character that died (or went) on its way is dropped: left in the list it would keep
        // the car waiting for good.
        if (!character || !character->IsLiving()) {
            characters.erase(characters.begin() + i);
            continue;
        }
        const eng::Vec3 p = character->transform().position();
        // Depth is ignored. Offsets of 1.2 and 1.5 give about 1.92, which is inside the default 2.
        const float distance = std::hypot(p.x - carPosition.x, p.y - carPosition.y);
        if (distance < distanceToJumpIn) {
            // Off the list before the jump starts, so the next frame does not send this entry
            // jumping again.
            characters.erase(characters.begin() + i);
            JumpIn(character);
        }
    }
    // An empty list alone is not enough: living rescued characters that never touched the trigger
    // hold the car back too.
    if (characters.empty() && !target::HasLivingRescuedActiveCharacter(target::LevelOf(*this))) Leave();
}

void TargetCar::JumpIn(Character* character) {
    // The character may be gone when the jump ends, so its object is looked up again then; the
    // sound plays either way.
    eng::Ref<eng::GameObject> root = character->gameObject();
    eng::DOJump(root.get(), transform().position(), kJumpPower, 1, kJumpTime)->OnComplete([root] {
        if (eng::GameObject* r = root.get()) r->SetActive(false);
        target::PlayFx(SoundType::JUMPING_INTO_CAR);
    });
    eng::Tween::Sequence()
        ->AppendInterval(kEnteredTriggerDelay)
        .AppendCallback([this] { target::SetTrigger(_animator.get(), "player_entered"); })
        .SetLink(*this);
}

void TargetCar::Leave() {
    *_leaving = true;
    // Set at once, not with the horn: OnUpdate runs only during play, so the next frame does not
    // call Leave again.
    GameManager::Instance->currentGameState = GameState::STOP;
    eng::Log::Info("TargetCar " + name() + " drives off");
    // Counted from here: horn at 0.5 s, drive at 1.0 s, win at 1.75 s. The drive lasts 1 s, so the
    // win comes with 0.25 s of it left.
    eng::Tween::Sequence()
        ->AppendInterval(kHornDelay)
        .AppendCallback([this] {
            target::PlayFx(SoundType::CAR_HORN);
            target::SetTrigger(_animator.get(), "move");
        })
        .AppendInterval(kDriveDelay)
        .AppendCallback([this] {
            target::PlayFx(SoundType::LEVEL_COMPLETED);
            // Without an end position only the movement is missing; the win still follows.
            if (endPosition)
                eng::DOMove(gameObject(), endPosition->transform().position(), kDriveTime)
                    ->SetEase(eng::Ease::InBack);
            else
                eng::Log::Error("TargetCar " + name() + " has no endPosition to drive to; it stays");
        })
        .AppendInterval(kWinDelay)
        .AppendCallback([] { target::EndGame("TargetCar", EndGameType::WIN, true, WinType::Car); })
        .SetLink(*this);
}
