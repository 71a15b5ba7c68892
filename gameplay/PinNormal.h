// A one-way pin: a press on it, or a held finger sweeping over it, slides it from its start
// marker to its end marker (ease OutSine). It settles in END_POS half a second after it arrives.
// Each accepted pull closes the pull permission; a pull taken by a press re-opens it when it
// settles, a pull taken by a sweep does not, so one sweep pulls at most one pin.
// Every pull answers at once with a spark and a wobble; once at its end marker the pin slides on
// out of sight and is switched off before it settles (its state still settles as above).
#pragma once

#include "engine/tween/Sequence.h"
#include "gameplay/Pin.h"

class PinNormal : public Pin {
    ENG_COMPONENT(PinNormal)

    // The delay of the current pull, or none.
    eng::Runtime<eng::SequencePtr> seq;

    void OnDestroy() override;
    void OnPointerPress() override;
    void OnPointerHover() override;

private:
    void Pull(bool fromPress);
};
