// Makes a set of toggles exclusive: the toggles whose `group` is this one. Turning one on turns
// the others off. Unless `allowSwitchOff`, clicking the toggle that is on leaves it on, and at
// start one toggle is on (the first one that is, else the first of the group).
#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace eng {

class Toggle;

class ToggleGroup : public Component {
    ENG_COMPONENT(ToggleGroup)

    bool allowSwitchOff = false;

    void Reflect(FieldVisitor& v) override { v("allowSwitchOff", allowSwitchOff); }

    // Live toggles of the group, in the order they became live.
    std::vector<Toggle*> toggles() const;
    Toggle* activeToggle() const;
    bool AnyTogglesOn() const { return activeToggle() != nullptr; }

    void OnStart() override;

    // A member turned on: the others turn off.
    void NotifyToggleOn(Toggle* t);
};

}  // namespace eng
