// A police officer of a level.
//
// First cut of this class: what the level rules use — the officer registers with its level on
// its first frame, has a living state, reports its death to the level and stops on a won level.
// Detection, chasing, shooting and animation are added on top of these by the gameplay code.
#pragma once

#include "core/GameTypes.h"
#include "engine/core/Component.h"

class Level;

class Police : public eng::Component {
    ENG_COMPONENT(Police)

    LivingObjectState state = LivingObjectState::LIVING;

    void Reflect(eng::FieldVisitor& v) override;
    void OnStart() override;

    // Stops chasing and stands idle.
    void StopMoving();
    // Switches to DEATH once and reports it to the level.
    void OnDeath(bool isInCombatTarget);

    bool IsLiving() const { return state == LivingObjectState::LIVING; }
    // The level among this officer's parents, or none.
    Level* OwnerLevel() const;
};
