/*
 * Walks from the object to the top of its hierarchy and stops at the first live group with
 * interactable off, so an interactable group nearer the object cannot override it.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"

namespace eng {

bool CanvasGroup::AllowsInteraction(const GameObject* g) {
    for (const GameObject* p = g; p; p = p->parent())
        for (auto& c : p->components())
            if (auto* group = dynamic_cast<CanvasGroup*>(c.get()); group && group->isActiveAndEnabled())
                if (!group->interactable) return false;
    return true;
}

}  // namespace eng
