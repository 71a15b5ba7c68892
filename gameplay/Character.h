// A character of a level: the player's main character (tag "Player") or a companion.
//
// First cut of this class: the fields and operations the game flow and the level rules use —
// registration with the level (and lifting the screen cover of a level change), the living / rescued state,
// walking sideways at `defaultSpeed` while play runs and `allowMoving` is set, direction changes, death and
// the win celebration. Animation, contacts (rescue, steering zones, hazards), combat and the power-job
// approach are added on top of these by the gameplay code.
#pragma once

#include "core/GameTypes.h"
#include "engine/core/Component.h"
#include "engine/physics/Rigidbody2D.h"

class Level;

class Character : public eng::Component {
    ENG_COMPONENT(Character)

    // False for a tied companion until it is freed; the level's rules count rescued ones only.
    bool IsRescued = true;
    bool IsAlive = true;
    // The character registers itself as its level's main character when it is created.
    bool IsMainCharacter = false;
    // The main character starts walking when play starts.
    bool allowMovingAtStart = false;
    bool allowMoving = true;
    MovingDirection currentMovingDirection = MovingDirection::LEFT;
    // World units per second.
    float defaultSpeed = 5;
    LivingObjectState state = LivingObjectState::LIVING;

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    // Registers with the level, lifts a screen cover, shows the character and makes it stand still.
    void OnPrepareGame();
    // Takes a new walking direction; ignored once play has stopped, for a dead character and for
    // one that is not rescued.
    void OnChangeMovingDirection(MovingDirection movingDirection, bool allowMoving);
    // Stops walking (only if it was walking).
    void StopMoving(bool playScareAnimation);
    // Switches to DEATH once and reports it to the level.
    void OnDeath(int forceAnim = -1);
    // The end of a won level: the character stops and celebrates.
    void OnEndGame(EndGameType type);

    bool IsLiving() const { return state == LivingObjectState::LIVING; }
    bool IsLivingAndRescued() const { return IsLiving() && IsRescued; }
    // The level among this character's parents, or none.
    Level* OwnerLevel() const;

private:
    eng::Ref<eng::Rigidbody2D> _rigid;
};
