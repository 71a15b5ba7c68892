// Small helpers shared by the UI toolkit for walking UI trees.
#pragma once

#include "engine/core/GameObject.h"

namespace eng {

class Canvas;

// The first live component of type T on `g` (enabled, object active), or nullptr.
template <class T>
T* LiveComponent(const GameObject* g) {
    if (!g) return nullptr;
    for (auto& c : g->components())
        if (c->isActiveAndEnabled())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

// The outermost canvas above (or on) `g`, live or not; nullptr outside any canvas.
Canvas* RootCanvasOf(const GameObject* g);

}  // namespace eng
