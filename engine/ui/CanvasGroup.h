// Fades and gates a whole UI subtree: `alpha` multiplies every graphic below it (nested groups
// multiply), `interactable` false makes every selectable below it non-interactable, and
// `blocksRaycasts` false lets the pointer pass through the subtree's graphics.
#pragma once

#include "engine/core/Component.h"

namespace eng {

class CanvasGroup : public Component {
    ENG_COMPONENT(CanvasGroup)

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    void Reflect(FieldVisitor& v) override {
        v("alpha", alpha);
        v("interactable", interactable);
        v("blocksRaycasts", blocksRaycasts);
    }

    // False when a live group on `g` or above it is not interactable.
    static bool AllowsInteraction(const GameObject* g);
};

}  // namespace eng
