// The in-game HUD, shown while a level is played: level number, keys held, back to home,
// restart, skip by watching a rewarded video, and an end button that declares the level won.
// Back, restart and skip act only while the game state is PLAYING. A granted skip video moves on
// once per showing of the HUD. The back key acts as Back.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "ui/CustomButton.h"
#include "ui/PopupBase.h"

class PopupInGame : public PopupBase {
    ENG_COMPONENT(PopupInGame)

    // Level number.
    eng::Ref<eng::Text> levelText;
    // The skip-by-video button.
    eng::Ref<CustomButton> videoBtnToUpdateState;
    // Its children are the key icons, one per key slot, in order.
    eng::Ref<eng::GameObject> keyPanel;
    // Optional: the panel's backing with an empty outlined key for every slot, drawn under
    // `keyPanel`; shown and hidden together with it.
    eng::Ref<eng::GameObject> keySlots;
    // The buttons, wired to the handlers below on creation.
    eng::Ref<CustomButton> btnBack;
    eng::Ref<CustomButton> btnRestart;
    eng::Ref<CustomButton> btnSkip;
    eng::Ref<CustomButton> btnEndGame;

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;

    void OnShowing() override;
    void OnShown() override {}
    void OnHiding() override;
    void OnBackKey() override { OnClickBtnBack(); }

    // Shows key icon i exactly when i < the keys held. Also reached by the key pickup's
    // "UpdateKeyPanel" message. A key that appears while the HUD is up (a pickup) pops in.
    void UpdateKeyPanel();

    // Seconds of a key's pop and the scale it starts from.
    static constexpr float kKeyPopSeconds = 0.35f;
    static constexpr float kKeyPopFrom = 0.2f;
    void UpdateVideoBtn();

    void OnClickBtnBack();
    void OnClickBtnRestart();
    void OnClickBtnSkip();
    // Granted reward of the skip video: the next level, through the fader.
    void OnRewardCallback();
    void OnClickBtnEndGame();

private:
    // The skip video has been granted during this showing.
    eng::Runtime<bool> _skipGranted;
    // OnShowing lays the panel out without pops.
    eng::Runtime<bool> _layingOutPanel;
};
