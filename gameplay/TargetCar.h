// The getaway car of an escape level. A living character (tag "Player" or "PlayerMate") that
// enters the car's trigger is pulled towards it (Character::OnEnterTargetCarArea: walking, 1.5
// times faster) and listed, and the car opens. Every entry counts: a character that walks out
// and in again is listed again and sped up again.
// Each frame of play, every listed character closer than `distanceToJumpIn` jumps in and
// vanishes; once the list is empty and no living rescued character of the level is still about,
// the car stops the game at once, honks 0.5 s later, drives to `endPosition` 0.5 s after that and
// wins the level (WinType Car, forced) 0.75 s into the drive.
//
// Characters that die or are destroyed on their way to the car are dropped from the list, so
// they neither jump in nor keep the car waiting: a dead body lying in the car's trigger would
// otherwise stay listed for good and the car would wait forever.
// The car also breaks every breakable brick it touches, during play and while driving off.
#pragma once

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class Character;

class TargetCar : public eng::Component {
    ENG_COMPONENT(TargetCar)

    float distanceToJumpIn = 2;
    // Where the car drives to when it leaves.
    eng::Ref<eng::GameObject> endPosition;
    // The first animator of the car or its children, cached on the first frame.
    eng::Ref<eng::Animator> _animator;
    bool _isOpenned = false;
    // Characters heading for the car.
    std::vector<eng::Ref<Character>> characters;

    static constexpr float kJumpPower = 0.25f;
    static constexpr float kJumpTime = 0.25f;
    static constexpr float kEnteredTriggerDelay = 0.15f;
    // The departure: horn, then the drive, then the win.
    static constexpr float kHornDelay = 0.5f;
    static constexpr float kDriveDelay = 0.5f;
    static constexpr float kDriveTime = 1.0f;
    static constexpr float kWinDelay = 0.75f;

    void Reflect(eng::FieldVisitor& v) override;
    void OnStart() override;
    void OnUpdate() override;
    void OnTriggerBegin2D(eng::Collider2D* other) override;

    // True once the car has stopped the game to drive off.
    bool isLeaving() const { return *_leaving; }

private:
    void OnCharacterEntered(Character* character);
    void BreakBrick(eng::GameObject* brick);
    void JumpIn(Character* character);
    void Leave();

    eng::Runtime<bool> _leaving;
};
