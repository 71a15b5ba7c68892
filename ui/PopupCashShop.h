// The free-coins screen, opened from the home screen: each rewarded video watched to its reward
// pays 500 coins (0.1 s after the reward, with the purchase sound), as often as videos come.
// The free-coins button is disabled, with its waiting icon, while no video is ready. Exit hides
// the screen and shows the home screen at once.
#pragma once

#include "engine/core/GameObject.h"
#include "ui/CustomButton.h"
#include "ui/PopupBase.h"

class PopupCashShop : public PopupBase {
    ENG_COMPONENT(PopupCashShop)

    static constexpr int kCoinsPerVideo = 500;
    static constexpr float kRewardDelay = 0.1f;

    eng::Ref<CustomButton> btnFreeMoney;
    eng::Ref<CustomButton> btnExit;
    // The card that pops in; optional.
    eng::Ref<eng::GameObject> body;

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;

    void OnShowing() override;
    void OnShown() override;
    void OnHidden() override;
    void OnBackKey() override { OnClickedBtnExit(); }

    void UpdateVideoBtn();
    void OnClickedBtnFreeMoney();
    void OnRewardCallback();
    void OnClickedBtnExit();
};
