// A push button: a click (a release over the button that got the press) invokes `onClick`
// while the button is interactable.
#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace eng {

class Button : public Selectable {
    ENG_COMPONENT(Button)

    Event<> onClick;

    // A click from code (the headless runner's `click`): invokes onClick only while the button is
    // live and interactable. Returns whether it did.
    bool Click();

    void OnUiClick(const PointerEventData& e) override;
};

}  // namespace eng
