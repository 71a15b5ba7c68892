/*
 * Counts characters through a door trigger and, once enough have entered, acts according to the
 * level's type. An entry goes from OnTriggerBegin2D to Complete and, on an escape level, on to
 * OpenEscapeDoor, which picks the animated walk or the immediate win. Later steps run in tween
 * sequences linked to the door, so callbacks that use the door do not outlive it. The count is not
 * reset, so further entries during play complete the door again.
 */
#include "gameplay/TargetPower.h"

#include "core/GameManager.h"
#include "core/Level.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenBuilders.h"
#include "gameplay/Character.h"
#include "gameplay/TargetSupport.h"

void TargetPower::Reflect(eng::FieldVisitor& v) {
    v("numberCharacterRequired", numberCharacterRequired);
    v("middleOfTheDoorPosition", middleOfTheDoorPosition);
    v("behindOfTheDoorPosition", behindOfTheDoorPosition);
    v("_animator", _animator);
}

void TargetPower::OnStart() {
    _animator = GetComponentInChildren<eng::Animator>();
}

void TargetPower::OnTriggerBegin2D(eng::Collider2D* other) {
    // Without a game there is nothing to count for; after its end nothing counts.
    if (!GameManager::Instance || target::IsStopped()) return;
    Character* character = target::CharacterOf(other);
    if (!character) return;

    // Every entry counts: living or dead, and the same character again on each entry.
    --numberCharacterRequired;
    // With 2 required, the first entry leaves 1 and goes on to the survivor test below; the second
    // leaves 0 and completes the door. The test is <= 0 because further entries take the count
    // below zero.
    if (numberCharacterRequired <= 0 && GameManager::IsPlaying()) {
        Complete(character);
        return;
    }
    // A missing level has no living rescued character either, so an incomplete entry then loses
    // the game.
    if (!target::HasLivingRescuedCharacter(target::LevelOf(*this)))
        target::EndGame("TargetPower", EndGameType::LOSE, false, WinType::Car);
}

void TargetPower::Complete(Character* character) {
    Level* level = target::LevelOf(*this);
    const LevelType type = level ? level->type : LevelType::ESCAPE;
    if (!level) eng::Log::Error("TargetPower " + name() + ": no level; acting as an escape door");
    switch (type) {
        case LevelType::POWER:
            *_opened = true;
            target::EndGame("TargetPower", EndGameType::WIN, false, WinType::Door);
            eng::Tween::Sequence()
                ->AppendInterval(kPowerCheerDelay)
                .AppendCallback([] {
                    eng::Log::Info("OKEEE");
                    target::PlayFx(SoundType::HURAAAA);
                })
                .AppendInterval(kPowerCompletedDelay)
                .AppendCallback([] { target::PlayFx(SoundType::LEVEL_COMPLETED); })
                .SetLink(*this);
            break;
        case LevelType::ESCAPE:
            *_opened = true;
            OpenEscapeDoor(character);
            break;
        case LevelType::COMBAT:
        case LevelType::BONUS:
            break;
    }
}

void TargetPower::OpenEscapeDoor(Character* character) {
    if (_animator) {
        _animator->SetTrigger("open");
        target::PlayFx(SoundType::OPEN_DOOR);
    }
    // Both markers are needed, since the walk has two legs; with one missing the level is won
    // without it.
    if (middleOfTheDoorPosition && behindOfTheDoorPosition)
        WalkThrough(character);
    else
        WinDirectly();
}

void TargetPower::WalkThrough(Character* character) {
    // allowMoving goes off before the first tween, and nothing in this walk turns it on again.
    character->allowMoving = false;
    eng::Ref<Character> walker = character;
    eng::Ref<eng::GameObject> model = target::ModelOf(character);
    eng::DOMove(character->gameObject(), middleOfTheDoorPosition->transform().position(), kToMiddleTime);
    // Counted from the entry, the steps fall at 0.25 s (turn in), 0.5 s (second leg, just as the
    // first 0.5 s move ends), 0.75 s (turn back and win) and 1.25 s (cheer). Changing one delay
    // shifts the steps after it. The walker and model are held as Refs and tested again, as either
    // may be gone by then.
    eng::Tween::Sequence()
        ->AppendInterval(kTurnInDelay)
        .AppendCallback([model] {
            if (model)
                eng::DORotateQuaternion(model->transform(), eng::Quat::LookRotation({0, 0, 1}), kTurnInTime);
        })
        .AppendInterval(kBehindDelay)
        .AppendCallback([this, walker] {
            if (walker && behindOfTheDoorPosition)
                eng::DOMove(walker->gameObject(), behindOfTheDoorPosition->transform().position(),
                            kToBehindTime);
        })
        .AppendInterval(kTurnOutDelay)
        .AppendCallback([walker, model] {
            target::SetCharacterTrigger(walker.get(), "idle");
            if (model)
                eng::DORotateQuaternion(model->transform(), eng::Quat::LookRotation({0, 0, -1}),
                                        kTurnOutTime);
            target::EndGame("TargetPower", EndGameType::WIN, false, WinType::Door);
        })
        .AppendInterval(kWalkCheerDelay)
        .AppendCallback([] { target::PlayFx(SoundType::HURAAAA); })
        .SetLink(*this);
}

void TargetPower::WinDirectly() {
    target::EndGame("TargetPower", EndGameType::WIN, false, WinType::Door);
    eng::Tween::Sequence()
        ->AppendInterval(kDirectCheerDelay)
        .AppendCallback([] { target::PlayFx(SoundType::HURAAAA); })
        .AppendInterval(kDirectCompletedDelay)
        .AppendCallback([] { target::PlayFx(SoundType::LEVEL_COMPLETED); })
        .SetLink(*this);
}
