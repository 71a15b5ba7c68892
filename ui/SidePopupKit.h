// Small steps shared by the gift-code, free-skin, free-coins, rating, social-group and debug
// screens: the pop-in of a dialog body, opening a link, covering the screen with the fader,
// returning to the home screen, sounds and coins through their managers, and ad handlers that do
// nothing once their popup is gone.
#pragma once

#include <functional>
#include <string>

#include "core/SoundType.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace sidepopup {

// Dialog bodies grow from this scale to 1 with an overshoot when they appear.
inline constexpr float kPopInScale = 0.9f;
inline constexpr float kPopInSeconds = 0.25f;

// Reference pixels kept clear around a dialog body inside its popup: above it (the coin bar),
// below it and on each side; the title ribbon and close button stick out of the body's top.
inline constexpr float kTopReserve = 230;
inline constexpr float kBottomReserve = 40;
inline constexpr float kSideReserve = 30;
inline constexpr float kTitleOverhang = 120;
// Where a dialog sits when the screen has room: its centre this far from the popup's centre.
inline constexpr float kPreferredY = -20;

// The scale (at most 1) at which the body, with its title, fits the popup's area left free by
// the reserves, so short screens still show the whole dialog.
float FitScale(eng::GameObject* body);

// Places the body (kPreferredY, kept inside the free band), sets its scale to kPopInScale times its fit
// scale and tweens it to the fit scale (OutBack). Nothing without a body.
void PopIn(eng::GameObject* body);

// Asks the platform to open `url`. A refused link (anything but http/https, or a link the
// opener turns down) logs `errorLabel` followed by the reason and returns false.
bool OpenLink(const std::string& url, const std::string& errorLabel);

// Covers the screen with the fader: `atFullCover` runs at full cover, then the fader prepares a
// new game, and `afterLift` runs when the cover has lifted. Without a fader both steps run at
// once (logged), so the screen never stays stuck.
void FadeIn(std::function<void()> atFullCover, std::function<void()> afterLift);

// GameManager.StartGame, when there is a GameManager.
void StartGame();

// Shows the home popup, when the scene has one.
void ShowHome();

// Plays an effect through the SoundManager; without one the error is logged.
void PlayFx(SoundType sound);

// Coins through UiManager.OnUpdateTotalCoin; without a UiManager the error is logged and
// nothing is paid. `who` names the caller in the log.
void PayCoins(int coins, const std::string& who);

void SetActive(const eng::Ref<eng::GameObject>& object, bool active);

// `method` on `popup` while it lives: the handler the ad facade's lists keep, since the facade
// outlives scenes.
template <class P>
std::function<void()> Guarded(P* popup, void (P::*method)()) {
    eng::Ref<P> self(popup);
    return [self, method] {
        if (P* p = self.get()) (p->*method)();
    };
}

}  // namespace sidepopup
