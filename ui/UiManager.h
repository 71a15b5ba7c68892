// Decides which popups are visible at each step of a game and owns the on-screen coin balance,
// through which every coin change of the game passes. Lives on the system object of the
// gameplay scene.
//
//   prepare (first frame; every fade)   hide HUD, win, lose; show home
//   start (Play; continue, retry …)     hide home; show HUD
//   end + 2 game seconds                hide HUD; show lose, or win, or the chest room on a win
//                                       while 3 or more keys are held
//
// The coin label's parent moves between two anchors: the home position while preparing and
// after the end, the in-game position during play.
//
// The back key (Android's back button, `escape` on desktop): when it goes down, the top-most
// shown popup gets OnBackKey() (see PopupBase.h); nothing happens while the splash, a covering
// fader or a full-screen ad takes the input.
#pragma once

#include "core/GameTypes.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "ui/PopupBase.h"
#include "ui/PopupEndGame.h"
#include "ui/PopupHome.h"
#include "ui/PopupInGame.h"
#include "ui/PopupSetting.h"
#include "ui/TextCounter.h"

class UiManager : public eng::Component {
    ENG_COMPONENT(UiManager)

    // Set when a UiManager is created; reads as none once that one is destroyed.
    static inline eng::Ref<UiManager> Instance;

    // Game seconds between the end of a level and its end popup.
    static constexpr float kEndPopupDelay = 2.0f;
    // Keys that open the chest room before the win popup.
    static constexpr int kKeysForChestRoom = 3;

    // The rectangle every popup copies when shown, so all popups cover the same area.
    eng::Ref<eng::RectTransform> popupTargetPosition;
    eng::Ref<PopupBase> popupDebug;
    eng::Ref<PopupHome> popupHome;
    eng::Ref<PopupEndGame> popupEndGameWIN;
    eng::Ref<PopupEndGame> popupEndGameLOSE;
    // The HUD (the key pickup sends its object "UpdateKeyPanel").
    eng::Ref<PopupInGame> popupInGame;
    eng::Ref<PopupSetting> popupSetting;
    eng::Ref<PopupBase> popupLuckySpin;
    eng::Ref<PopupBase> popupDailyReward;
    eng::Ref<PopupBase> popupCashShop;
    eng::Ref<PopupBase> popupSkinShop;
    eng::Ref<PopupBase> popupGetFreeSkin;
    eng::Ref<PopupBase> popupRate;
    eng::Ref<PopupBase> popupFacebook;
    eng::Ref<PopupBase> popupGiftCode;
    eng::Ref<PopupBase> popupChestRoom;
    // The coin balance label and the two anchors its parent moves between.
    eng::Ref<TextCounter> totalMoneyText;
    eng::Ref<eng::GameObject> totalMoneyTextInGamePosition;
    eng::Ref<eng::GameObject> totalMoneyTextDefaultPosition;

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;
    // Shows the stored coin balance.
    void OnStart() override;
    void OnDestroy() override;
    // The back key.
    void OnUpdate() override;

    void OnPrepareGame();
    void OnStartGame();
    void OnEndGame(EndGameType type, WinType winType);
    // Counts the balance label by `addingValue` (negative for purchases) and stores the new
    // balance at once. Nothing clamps it: buyers check the balance first.
    void OnUpdateTotalCoin(int addingValue);

    PopupInGame* inGame() const;
    // The popups in field order, for the dump and for tests.
    std::vector<PopupBase*> AllPopups() const;
    // The shown popup drawn last (highest sorting order of its root canvas, then latest in the
    // hierarchy), or nullptr when none is shown.
    PopupBase* TopMostShownPopup() const;
    // The splash, a covering fader or a full-screen ad takes the input now.
    static bool InputCovered();

    // Places `mover` (a UI element) where `anchor` is: with `world`, at the anchor's point on the
    // screen; otherwise at the anchor's placement in its own parent (anchors and anchored
    // position; non-UI objects copy the local position).
    static void MoveToAnchor(eng::GameObject* mover, eng::GameObject* anchor, bool world);

private:
    eng::GameObject* CoinLabelParent() const;
};
