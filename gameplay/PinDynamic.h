// A dragged pin: a finger that pressed on it drags it along one axis, within the span of its two
// markers. A drag event that would take it out of that span is ignored (not clamped), so the pin
// waits at its last in-range position until the finger comes back. Dragging needs no pull
// permission, plays no sound, never starts the main character and never changes the state.
#pragma once

#include "gameplay/Pin.h"

class PinDynamic : public Pin {
    ENG_COMPONENT(PinDynamic)

    PinDynamicType pinDynamicType = PinDynamicType::HORIZONTAL;
    // Pointer-to-pin offset taken at the press.
    eng::Vec3 _offset{};

    void Reflect(eng::FieldVisitor& v) override;
    void OnPointerPress() override;
    void OnPointerDrag() override;

private:
    // The pointer's world point through the main camera; false without a camera.
    bool PointerWorld(eng::Vec3& out) const;
};
