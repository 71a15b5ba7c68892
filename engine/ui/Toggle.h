// An on/off control: a click flips `isOn` (see ToggleGroup for exclusive sets) and fires
// `onValueChanged`. The `graphic` (a check mark) is enabled while on.
#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/ToggleGroup.h"

namespace eng {

class Toggle : public Selectable {
    ENG_COMPONENT(Toggle)

    Ref<ToggleGroup> group;
    Ref<Graphic> graphic;
    Event<bool> onValueChanged;

    void Reflect(FieldVisitor& v) override {
        Selectable::Reflect(v);
        v("isOn", isOn_);
        v("group", group);
        v("graphic", graphic);
    }

    bool isOn() const { return isOn_; }
    // Sets the state; fires onValueChanged when it changes (and informs the group).
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnEnable() override;
    void OnStart() override;
    void OnUiClick(const PointerEventData& e) override;

private:
    void Set(bool on, bool notify);
    void ShowGraphic();
    bool isOn_ = false;
};

}  // namespace eng
