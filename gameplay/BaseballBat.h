// A baseball bat lying in a level. While the game is played, a character (tag "Player" or
// "PlayerMate") whose own bat is hidden and who starts touching the pickup takes a bat: the
// character's OnPickingBaseballItem shows its bat, and a pickup effect flashes under the current
// level. The pickup stays where it is, so every other character can take a bat from it once.
#pragma once

#include "engine/core/Component.h"

class BaseballBat : public eng::Component {
    ENG_COMPONENT(BaseballBat)

    void OnTriggerBegin2D(eng::Collider2D* other) override;
};
