// The door of a level that opens for `numberCharacterRequired` characters (tag "Player" or
// "PlayerMate"). Every entry into its trigger counts down, until the game has stopped: living or
// dead, and a repeated entry of the same character again. When the count is 0 or less during
// play:
//   - power level: the level is won (WinType Door) at once, a cheer follows 0.5 s later and the
//     level-completed sound 0.25 s after that;
//   - escape level: the door opens, and with both door positions set the character walks into
//     the door (0.5 s), turns into the scene after 0.25 s, walks behind it 0.25 s later, and
//     0.25 s after that turns back to the camera as the level is won (cheer 0.5 s later);
//     without the positions the win is at once;
//   - other level types: nothing.
// An entry that does not complete the count loses the level when no living rescued character
// is left in it.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class Character;

class TargetPower : public eng::Component {
    ENG_COMPONENT(TargetPower)

    int numberCharacterRequired = 1;
    eng::Ref<eng::GameObject> middleOfTheDoorPosition;
    eng::Ref<eng::GameObject> behindOfTheDoorPosition;
    // The first animator of the door or its children, cached on the first frame.
    eng::Ref<eng::Animator> _animator;

    // The walk through the door.
    static constexpr float kToMiddleTime = 0.5f;
    static constexpr float kTurnInDelay = 0.25f;
    static constexpr float kTurnInTime = 0.25f;
    static constexpr float kBehindDelay = 0.25f;
    static constexpr float kToBehindTime = 0.25f;
    static constexpr float kTurnOutDelay = 0.25f;
    static constexpr float kTurnOutTime = 0.3f;
    static constexpr float kWalkCheerDelay = 0.5f;
    // Power-level celebration.
    static constexpr float kPowerCheerDelay = 0.5f;
    static constexpr float kPowerCompletedDelay = 0.25f;
    // Escape door without the two positions.
    static constexpr float kDirectCheerDelay = 0.25f;
    static constexpr float kDirectCompletedDelay = 0.25f;

    void Reflect(eng::FieldVisitor& v) override;
    void OnStart() override;
    void OnTriggerBegin2D(eng::Collider2D* other) override;

    // True once the count has been reached and the door has acted on it. Entries that come
    // after that, while play still runs (the walk through an escape door takes a second), act
    // again: the door opens once more and that character walks through too.
    bool isOpened() const { return *_opened; }

private:
    void Complete(Character* character);
    void OpenEscapeDoor(Character* character);
    void WalkThrough(Character* character);
    void WinDirectly();

    eng::Runtime<bool> _opened;
};
