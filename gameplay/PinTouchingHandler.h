// Debug aid: writes a line to the log when the object's collider is pressed.
#pragma once

#include "engine/core/Component.h"

class PinTouchingHandler : public eng::Component {
    ENG_COMPONENT(PinTouchingHandler)

    void OnPointerPress() override;
};
