// The rail drawn under a pin, from its start marker to its end marker. The pin lays it out (see
// Pin::ReDrawPin); the rail itself only holds its pieces.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class Railway : public eng::Component {
    ENG_COMPONENT(Railway)

    // Distance between the pin's markers in the x-y plane, written by the pin.
    float railwayLength = 0;
    // The stretched middle piece; its parent is flipped to match the rail's direction.
    eng::Ref<eng::GameObject> railwayBody;
    // The end caps, placed on the start marker (1) and the end marker (2).
    eng::Ref<eng::GameObject> railwayHead1;
    eng::Ref<eng::GameObject> railwayHead2;

    void Reflect(eng::FieldVisitor& v) override;
};
