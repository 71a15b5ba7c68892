/*
 * Holds an on/off state, mirrors it in a graphic and reports changes; clicks and both setters go
 * through Set.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/ToggleGroup.h"

namespace eng {

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    // Stored before the group is told. The group switches the others off through Set(false), which
    // does not call it back, so there is no recursion; their events fire before this one.
    isOn_ = on;
    ShowGraphic();
    if (on)
        if (ToggleGroup* g = group.get(); g && g->isActiveAndEnabled()) g->NotifyToggleOn(this);
    if (notify) onValueChanged.Invoke(on);
}

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}
void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowGraphic();
}

void Toggle::OnStart() {
    ShowGraphic();
}

void Toggle::OnUiClick(const PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    ToggleGroup* g = group.get();
    if (isOn_ && g && g->isActiveAndEnabled() && !g->allowSwitchOff) return;  // the group keeps one on
    SetIsOn(!isOn_);
}

}  // namespace eng
