// The home screen, shown over the prepared level between games: level number, Play, the side
// screens, the city (once its first zone is open) and four pulsing badges that say something
// can be collected or bought (lucky spin, daily reward, skins, city).
//
// Buttons of side screens that are not in the scene (no UiManager reference) stay hidden. The
// city button and its badge follow whether the "City" scene is among the content: without it the
// button keeps its locked look, labelled kCityComingLabel, and the badge stays off.
//
// Play acts once per showing of the screen (quick double taps start one game); the back key does
// nothing here (PopupBase's default).
#pragma once

#include <string>

#include "core/CityConfig.h"
#include "core/ShopConfig.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "ui/CustomButton.h"
#include "ui/PopupBase.h"

class PopupHome : public PopupBase {
    ENG_COMPONENT(PopupHome)

    // Name of the city scene.
    static constexpr const char* kCitySceneName = "City";
    // The locked city button's label in a build without the city.
    static constexpr const char* kCityComingLabel = "SOON";

    // Visible only in debug mode (and when the debug screen exists).
    eng::Ref<eng::GameObject> btnDebug;
    // Child 0: the unlocked look; child 1: the locked look, whose child 0 is a label.
    eng::Ref<CustomButton> btnCity;
    eng::Ref<eng::Text> levelText;
    eng::Ref<eng::GameObject> notiSpin;
    eng::Ref<eng::GameObject> notiDaily;
    eng::Ref<eng::GameObject> notiSkin;
    eng::Ref<eng::GameObject> notiCity;
    eng::AssetRef<ShopConfig> shopConfig;
    eng::AssetRef<CityConfig> cityConfig;
    // The buttons, wired to the handlers below on creation.
    eng::Ref<CustomButton> btnPlay;
    eng::Ref<CustomButton> btnSetting;
    eng::Ref<CustomButton> btnLuckySpin;
    eng::Ref<CustomButton> btnDailyReward;
    eng::Ref<CustomButton> btnSkinShop;
    eng::Ref<CustomButton> btnChestRoom;
    eng::Ref<CustomButton> btnGiftCode;
    eng::Ref<CustomButton> btnCashShop;
    eng::Ref<CustomButton> btnRate;
    eng::Ref<CustomButton> btnFacebook;

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;
    void OnShowing() override;

    void UpdateNotiIcon();
    // Stops the badge's tweens, sets its scale to 1 and pulses it to 0.8 and back, forever.
    static void SetAnimNoti(eng::GameObject* badge);
    // An outfit or car skin can be bought with the coins held or unlocked by a video.
    bool HasNotiSkin() const;
    // An open zone has an unbought upgrade step priced 0 or more that the coins held cover.
    bool HasNotiCity() const;

    void OnClickBtnPlay();
    void OnClickBtnSetting();
    void OnClickBtnLuckySpin();
    void OnClickBtnDailyReward();
    void OnClickBtnSkinShop();
    void OnClickBtnChestRoom();
    void OnClickBtnGiftCode();
    void OnClickBtnCashShop();
    void OnClickBtnRate();
    void OnClickBtnFacebook();
    void OnClickBtnDebug();
    // Loads the city scene in place of this one; also used by the end-game popup's city button.
    void OnClickBtnCity();

    // The scene the city button opens; a build (or a test) without it keeps the button locked.
    std::string cityScene = kCitySceneName;
    // The city scene is among the content.
    bool CitySceneExists() const;

private:
    // Hides home and shows `popup`, when that screen exists.
    void OpenSideScreen(PopupBase* popup);
    // Hides the buttons of side screens that are not in the scene.
    void UpdateSideButtons();

    // Play has been pressed during this showing.
    eng::Runtime<bool> _playPressed;
};
