// A two-way pin: each accepted pull slides it (linearly) to the other marker, start to end and
// back again. Pulls take and re-open the pull permission like a normal pin's. Its speed is at
// least 2: a slower authored speed is raised (and kept) at the first pull.
#pragma once

#include "engine/tween/Sequence.h"
#include "gameplay/Pin.h"

class PinMoving : public Pin {
    ENG_COMPONENT(PinMoving)

    // The state the current pull began in.
    PinState _stateBeforeMoving = PinState::START_POS;
    // The delay of the current pull, or none.
    eng::Runtime<eng::SequencePtr> seq;

    static constexpr float kMinSpeed = 2;

    void OnDestroy() override;
    void OnPointerPress() override;
    void OnPointerHover() override;

private:
    void Pull(bool fromPress);
};
