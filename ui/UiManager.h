// Decides which screens are visible at each step of a game: prepare (home), start (in-game HUD)
// and end (after 2 s of game time: the lose popup, the win popup, or the chest room first on a
// win while 3 or more keys are held). Lives on the system object of the gameplay scene.
//
// First cut of this class: each step writes the screen change it stands for as a log line
// ("UiManager: show popupHome" …) and remembers the last screen shown; the delayed end-of-game
// step runs in game time exactly as the popups will. Of the screens, only a simple home panel
// (its Play button starts the game) and an in-game bar (its end button declares the level won)
// exist so far; they are shown and hidden with the steps.
#pragma once

#include <string>

#include "core/GameTypes.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

class UiManager : public eng::Component {
    ENG_COMPONENT(UiManager)

    // Set when a UiManager is created; reads as none once that one is destroyed.
    static inline eng::Ref<UiManager> Instance;

    // Game seconds between the end of a level and its end popup.
    static constexpr float kEndPopupDelay = 2.0f;
    // Keys that open the chest room before the win popup.
    static constexpr int kKeysForChestRoom = 3;

    // Authored: the home panel and the in-game bar, and their buttons.
    eng::Ref<eng::GameObject> popupHome;
    eng::Ref<eng::GameObject> popupInGame;
    eng::Ref<eng::Button> btnPlay;
    eng::Ref<eng::Button> btnEndGame;
    void Reflect(eng::FieldVisitor& v) override {
        v("popupHome", popupHome);
        v("popupInGame", popupInGame);
        v("btnPlay", btnPlay);
        v("btnEndGame", btnEndGame);
    }

    void OnCreate() override;

    // Hides the HUD and the end popups, shows the home popup.
    void OnPrepareGame();
    // Hides the home popup, shows the HUD.
    void OnStartGame();
    // After kEndPopupDelay game seconds: hides the HUD and shows the lose popup, or for a win the
    // win popup (of kind `winType`), or the chest room when kKeysForChestRoom keys are held.
    void OnEndGame(EndGameType type, WinType winType);

    // Name of the screen shown last ("popupHome", "popupInGame", "popupEndGameWIN",
    // "popupEndGameLOSE", "popupChestRoom"); empty before the first step.
    const std::string& shownPopup() const { return *_shownPopup; }

private:
    void Show(const std::string& popup, const std::string& detail = {});
    eng::Runtime<std::string> _shownPopup;
};
