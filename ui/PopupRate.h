// The rating prompt: invites the player to rate the game on its store page. The win screen shows
// it after won levels 7, 17, 27 … until GameBase.RatingGame is set; the home screen's rate
// button opens it at any time. The "don't ask again" toggle writes RatingGame as it changes
// (switching it off clears the flag again); rating sets it for good. Rating and exit both leave
// through the fader, which hides the prompt and prepares a new game (the home screen).
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Toggle.h"
#include "ui/CustomButton.h"
#include "ui/PopupBase.h"

class PopupRate : public PopupBase {
    ENG_COMPONENT(PopupRate)

    std::string androidStoreLink = "https://play.google.com/store/apps/details?id=com.pinheist.game";
    // The dialog body that pops in.
    eng::Ref<eng::GameObject> dialog;
    eng::Ref<eng::GameObject> btnRate;
    // Stop asking.
    eng::Ref<eng::Toggle> toggle;
    eng::Ref<CustomButton> btnExit;

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;
    void OnShown() override;
    void OnBackKey() override { OnClickedBtnExit(); }

    void ToggleValueChanged();
    void OnClickedBtnOkay();
    void OnClickedBtnExit();

private:
    // Exit has already led on this showing: a second tap does nothing.
    eng::Runtime<bool> _leaving;
};
