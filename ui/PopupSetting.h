// The settings dialog, opened from the home screen: music, sound effects and vibration toggles
// (stored the moment they are pressed), the store page for rating, the social group page, and
// back to the home screen. Hiding it (by any way) shows the home screen.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "ui/CustomButton.h"
#include "ui/PopupBase.h"

class PopupSetting : public PopupBase {
    ENG_COMPONENT(PopupSetting)

    // Toggles: child 1 is the look for on, child 2 the look for off. The button on the toggle's
    // own object switches it.
    eng::Ref<eng::GameObject> btnBgSound;
    eng::Ref<eng::GameObject> btnFxSound;
    eng::Ref<eng::GameObject> btnVibration;
    // Links of the build.
    std::string androidStoreLink = "https://play.google.com/store/apps/details?id=com.pinheist.game";
    std::string iosStoreLink = "https://apps.apple.com/app/pin-heist/id1544567890";
    std::string groupUrl = "https://www.facebook.com/groups/pinheist.game";
    // The dialog body that pops in.
    eng::Ref<eng::GameObject> body;
    eng::Ref<CustomButton> btnRate;
    eng::Ref<CustomButton> btnFacebookGroup;
    eng::Ref<CustomButton> btnBack;

    static constexpr float kPopInScale = 0.9f;
    static constexpr float kPopInSeconds = 0.25f;

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;

    void OnShowing() override;
    void OnShown() override;
    void OnHiding() override;
    // The back key acts as Back: home again.
    void OnBackKey() override { OnClickBtnBack(); }

    // Shows each toggle's on or off look from the stored settings.
    void UpdateContent();
    void ChangeBgSound();
    void ChangeFxSound();
    void ChangeVibration();
    void OnClickBtnRate();
    void OnClickBtnFacebookGroup();
    void OnClickBtnBack();
};
