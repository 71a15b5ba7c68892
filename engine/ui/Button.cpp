/*
 * Pointer clicks and clicks from code share Click, so both pass the same test.
 */
#include "engine/ui/Button.h"

namespace eng {

bool Button::Click() {
    if (!isActiveAndEnabled() || !IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnUiClick(const PointerEventData&) {
    Click();
}

}  // namespace eng
