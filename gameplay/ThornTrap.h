// A row of thorns in a level. While the game is played, a character or officer whose collider
// starts touching it dies (OnDeath(0), thrown neither way). The trap stays armed for the whole
// level; a bomb landing on it blows it away.
//
// There is no living test: a body that is already dead and touches the thorns dies again, and
// the level hears of that death once more (its rules count the living, so a repeat changes
// nothing there).
#pragma once

#include "engine/core/Component.h"

class ThornTrap : public eng::Component {
    ENG_COMPONENT(ThornTrap)

    void OnTriggerBegin2D(eng::Collider2D* other) override;
};
