// The win screen and the lose screen: two instances of this popup, authored with popupType WIN
// and LOSE and shown 2 s after a level ends.
//
// The win screen pays the level's coins the moment it is shown (a bonus level pays twice the
// money picked up in it, any other level twice a random award), offers a rewarded video that
// multiplies the award, and leads on to the next level, to the free-skin offer (after every sixth
// win), to the rating prompt (after won levels 7, 17, 27 … until the player has rated) or, on the
// level where the city opens, only to the city. The lose screen offers a video that skips the
// level, or a retry of the same level. Both show the worn outfit in a small scene above the
// buttons (beside the getaway car, the freed girl, the forced door or the opened chest on a win;
// alone and sad on a loss), built from the character templates and drawn inside the panel by a
// PopupModelView on each anchor.
//
// Without a live AdManager (tests, a scene without the ad services) nothing is paced, the video
// buttons do nothing but say so in the log, and Continue goes on at once as if the interstitial
// request were over.
//
// Once per showing: quick double taps used to advance the level once per tap (two taps on
// Continue after level 1 led to level 4). Now Continue acts once per showing, the screen leaves
// (level change and fade, or the city) once per showing whichever of Continue, a granted video or
// the city button gets there first, and a granted video pays once per showing; a video closed
// early can still be retried. All guards are reset in OnShowing.
//
// The back key acts as Continue (win: on to the next level; lose: retry), the one way on that a
// player expects from a dismissed result screen; on the city-opening win, where only the city
// button is offered, it does nothing.
#pragma once

#include <functional>

#include <string>

#include "core/CityConfig.h"
#include "core/GameTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "ui/CustomButton.h"
#include "ui/PopupBase.h"
#include "ui/PopupModelView.h"
#include "ui/TextCounter.h"

class PopupEndGame : public PopupBase {
    ENG_COMPONENT(PopupEndGame)

    // Seconds of game time between a granted video or an interstitial and what follows it.
    static constexpr float kCallbackDelay = 0.1f;
    // Every sixth win offers a free skin; won levels ending in 7 (new level ending in 8) ask for
    // a rating.
    static constexpr int kFreeSkinEveryWins = 6;
    static constexpr int kRatingLevelDigit = 8;

    // Authored: which screen this is ("popupType" in content; "type" names the component).
    EndGameType type = EndGameType::WIN;
    // The video button whose enabled state follows video availability.
    eng::Ref<CustomButton> videoBtnToUpdateState;
    // Video (win: multiply the coins; lose: skip the level), continue (win: next level; lose:
    // retry) and, on the win screen, the city button.
    eng::Ref<eng::GameObject> btnVideo;
    eng::Ref<eng::GameObject> btnContinue;
    eng::Ref<eng::GameObject> btnCity;
    // Set by the model builders: the outfit's animator, and the girl's (kept once built).
    eng::Ref<eng::Animator> modelAnimator;
    eng::Ref<eng::Animator> girlAnimator;
    // Coins awarded, and what the video would pay in total.
    eng::Ref<TextCounter> addingCoinsText;
    eng::Ref<TextCounter> multipleAddingCoinsText;
    // Coins of this showing: paid when shown; after a granted win video, the extra coins paid.
    int _addingCoins = 0;
    // Where the outfit stands on the lose screen.
    eng::Ref<eng::GameObject> modelLoseTfs;
    // Set by UiManager before the win screen is shown.
    WinType winType = WinType::Car;
    // The four win scenes; each has a child "Character" for the outfit, optionCar a child "Car"
    // and optionGirl a child "Girl".
    eng::Ref<eng::GameObject> optionCar;
    eng::Ref<eng::GameObject> optionGirl;
    eng::Ref<eng::GameObject> optionDoor;
    eng::Ref<eng::GameObject> optionBonus;
    // The level number line under the title ("LEVEL 12"); optional.
    eng::Ref<eng::Text> levelText;
    // Zone 0's minLevelToUnlock is the level whose win opens the city.
    eng::AssetRef<CityConfig> cityConfig;
    // The scene the city button opens. A build without it never offers the city button: the
    // city level's win screen then goes on like any other.
    std::string cityScene = "City";
    // The card that pops in when the screen is shown; optional.
    eng::Ref<eng::GameObject> panel;
    // Reference pixels of the popup's area kept clear of the panel's rectangle: above it (the
    // coin bar, and the ribbon that sticks out of the card), below it and on each side.
    float panelTopReserve = 280;
    float panelBottomReserve = 40;
    float panelSideReserve = 30;

    void Reflect(eng::FieldVisitor& v) override;

    // Hides the popup (PopupBase) and binds the buttons' clicks.
    void OnCreate() override;
    void OnShowing() override;
    void OnShown() override;
    void OnHiding() override;
    // Continue, when it is offered.
    void OnBackKey() override;

    // Buttons.
    void OnClickBtnVideo();
    void OnClickBtnContinue();
    void OnClickBtnBuild();

    // Callbacks of the ad facade (and of Continue).
    void EndGameWinRewardCallback();
    void EndGameLoseRewardCallback();
    void EndGameInterCallback();
    void UpdateVideoBtn();

    // Model builders: replace what stands at `anchor` with a copy of the worn outfit, the car
    // skin in use or the girl. None (logged) when the template cannot be loaded.
    eng::GameObject* UpdateModelOnTop(eng::GameObject* anchor);
    eng::GameObject* UpdateCarOnTop(eng::GameObject* anchor);
    eng::GameObject* UpdateGirlOnTop(eng::GameObject* anchor);

    // The level whose win shows only the city button; 0 when no city is configured.
    int CityOpeningLevel() const;
    // The coins a win pays when shown (twice the award); draws from eng::Random for a level that
    // is not a bonus level.
    static int DrawWinCoins();

private:
    enum class ModelKind { Outfit, Car, Girl };
    eng::GameObject* BuildModel(eng::GameObject* anchor, const std::string& templateName, ModelKind kind);
    void ShowWinScene();
    void FadeIntoNextGame();
    // Centres the panel in the part of the popup's area left free by the reserves and pops it in
    // at the scale that fits it there (at most 1), so short screens still show the whole card.
    void PopIn();
    eng::Runtime<float> _panelScale{1.0f};
    // Guards of one showing (reset in OnShowing).
    eng::Runtime<bool> _continuePressed;
    eng::Runtime<bool> _leaving;
    eng::Runtime<bool> _rewardTaken;
};
