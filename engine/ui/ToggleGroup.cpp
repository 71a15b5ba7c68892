/*
 * Enforces exclusivity by searching the world's live components for toggles that point here, so
 * there is no member list to keep in step.
 */
#include "engine/ui/ToggleGroup.h"

#include "engine/core/World.h"
#include "engine/ui/Toggle.h"

namespace eng {

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    World* w = World::TryGet();
    if (!w) return out;
    for (Component* c : w->liveComponents())
        if (auto* t = dynamic_cast<Toggle*>(c); t && t->group.get() == this) out.push_back(t);
    return out;
}

Toggle* ToggleGroup::activeToggle() const {
    for (Toggle* t : toggles())
        if (t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::NotifyToggleOn(Toggle* on) {
    for (Toggle* t : toggles())
        if (t != on && t->isOn()) t->SetIsOn(false);
}

void ToggleGroup::OnStart() {
    if (Toggle* first = activeToggle()) {
        // If several toggles start on, only the first stays on.
        NotifyToggleOn(first);
    } else if (!allowSwitchOff) {
        std::vector<Toggle*> ts = toggles();
        // Goes through SetIsOn, so this initial choice fires the toggle's onValueChanged.
        if (!ts.empty()) ts.front()->SetIsOn(true);
    }
}

}  // namespace eng
