// The ground sensor of a character: a trigger on a child of the character, near its feet. It
// tells the character whether it stands on ground, restarts the run after a landing and starts
// the falling animation when the character drops off a pin.
//
// Ground is every object tagged "Ground" (floors and pins) and every object whose name, in upper
// case, starts with "MAINCOLLIDER".
#pragma once

#include "engine/core/Component.h"
#include "engine/physics/Collider2D.h"
#include "engine/tween/Tween.h"

class Character;

class GroundChecking : public eng::Component {
    ENG_COMPONENT(GroundChecking)

    // The character among the sensor's parents, found on the first frame.
    eng::Runtime<eng::Ref<Character>> _target;
    // The pending fall check.
    eng::Runtime<eng::SequencePtr> _sequence;

    // Seconds after leaving the ground before the fall check runs.
    static constexpr float kFallCheckDelay = 0.1f;
    // The sensor must have moved more than this vertically, and the body's vertical velocity be
    // below it, for a fall.
    static constexpr float kFallThreshold = 0.01f;

    void OnStart() override;
    void OnTriggerBegin2D(eng::Collider2D* other) override;
    void OnTriggerStay2D(eng::Collider2D* other) override;
    void OnTriggerEnd2D(eng::Collider2D* other) override;

    static bool IsGround(const eng::Collider2D* other);
};
