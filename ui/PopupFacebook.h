// The social group screen, opened from the home screen: a button that opens the game's group page
// in the browser, and back (hides the screen and shows the home screen at once).
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "ui/CustomButton.h"
#include "ui/PopupBase.h"

class PopupFacebook : public PopupBase {
    ENG_COMPONENT(PopupFacebook)

    // The dialog body that pops in.
    eng::Ref<eng::GameObject> body;
    std::string groupUrl = "https://www.facebook.com/groups/pinheist.game";
    eng::Ref<CustomButton> btnFacebookGroup;
    eng::Ref<CustomButton> btnBack;

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;
    void OnShown() override;
    void OnBackKey() override { OnClickBtnBack(); }

    void OnClickBtnFacebookGroup();
    void OnClickBtnBack();
};
