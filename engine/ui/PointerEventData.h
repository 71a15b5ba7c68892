// What a UI element learns about the pointer when it receives a UI pointer event.
#pragma once

#include "engine/core/Math.h"

namespace eng {

class GameObject;

struct PointerEventData {
    Vec2 position;       // the pointer now, screen pixels (origin top-left, y down)
    Vec2 pressPosition;  // where the press began
    Vec2 delta;          // movement since the previous frame
    // The element that received the press: the first object from the hit graphic upwards that
    // holds a UI event target, or the hit object itself when none does.
    GameObject* pointerPress = nullptr;
    // The object of the topmost raycast target under the pointer, in press and release events
    // (nullptr over nothing, and in drag events).
    GameObject* pointerCurrent = nullptr;
    // True while a drag handler (a scroll view) owns the pointer.
    bool dragging = false;
    int button = 0;
};

}  // namespace eng
