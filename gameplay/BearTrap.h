// A bear trap in a level. While the game is played, the first character or officer that starts
// touching it dies (OnDeath(0), living or not: a dead body dropped on it springs it too): the jaws
// close ("execute" on the trap's model), a hit effect flashes, the trap's colliders and bodies
// switch off so it fires only once, and the trap disappears 1 s later. A bomb landing on it blows
// it away.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"

class BearTrap : public eng::Component {
    ENG_COMPONENT(BearTrap)

    // Seconds between the trap closing and its disappearance.
    static constexpr float kVanishDelay = 1.0f;

    void OnCreate() override;
    void OnTriggerBegin2D(eng::Collider2D* other) override;

    // True once the trap has closed on a victim.
    bool fired() const { return *_fired; }

private:
    // The first animation state machine among the trap's children (its model).
    eng::Runtime<eng::Ref<eng::Animator>> _animator;
    // Several contacts can begin in the same physics step; only the first victim is taken.
    eng::Runtime<bool> _fired;
};
