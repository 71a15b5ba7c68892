// A row of thorns in a level. While the game is played, a living character or officer whose
// collider starts touching it dies (thrown neither way). The trap stays armed for the whole
// level; a bomb landing on it blows it away.
//
// A body that is already dead is passed over: it lies on the thorns without dying a second
// time, so the level hears of each death once.
#pragma once

#include "engine/core/Component.h"

class ThornTrap : public eng::Component {
    ENG_COMPONENT(ThornTrap)

    void OnTriggerBegin2D(eng::Collider2D* other) override;
};
