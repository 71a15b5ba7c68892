// The combat area of a combat level. It has no win of its own: it signs up the fighters that
// enter its trigger with the level, which declares the win when every signed-up officer is dead.
// A character (tag "Player" or "PlayerMate") entering enters combat (Character::OnEnterCombatArea:
// isInCombat, stops, 1.75 times faster) and joins the level's charactersInTargetCombat; an officer (tag
// "Police") joins policesInTargetCombat. Every entry signs up again, whatever the state of the game or of the
// fighter.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class TargetCombat : public eng::Component {
    ENG_COMPONENT(TargetCombat)

    // Fighting places; authored for the level's layout, read by no behaviour.
    std::vector<eng::Ref<eng::GameObject>> characterCombatPosition;

    void Reflect(eng::FieldVisitor& v) override;
    void OnTriggerBegin2D(eng::Collider2D* other) override;
};
