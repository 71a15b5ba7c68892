// Small steps shared by the popups: button binding, showing and hiding parts, sounds and coins
// through their managers, handlers that do nothing once their popup is gone, fitting a card into
// the area its popup leaves free and popping it in; and, for the gift-code, free-skin,
// free-coins, rating, social-group and debug screens, the pop-in of a dialog body, opening a
// link, covering the screen with the fader and returning to the home screen.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/SoundType.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "ui/CustomButton.h"

namespace eng {
class RectTransform;
}

namespace popupkit {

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

// The scale (at most 1) at which something of size `need` fits into `room`; 1 when either is
// empty.
float FitInto(eng::Vec2 need, eng::Vec2 room);

// The scale (at most 1) at which the body, with its title, fits the popup's area left free by
// the reserves, so short screens still show the whole dialog.
float FitScale(eng::GameObject* body);

// Places the body (kPreferredY, kept inside the free band), sets its scale to kPopInScale times its fit
// scale and tweens it to the fit scale (OutBack). Nothing without a body.
void PopIn(eng::GameObject* body);

// Fits `panel`'s card into `area` less `top` and `bottom` reserves and `side` on each side, and
// centres it in the band they leave free. `measure`, when given, is measured instead of `area`
// (a rectangle the popup copies later). Returns the scale to show the card at (at most 1), which
// this does not set; nothing without the card's or the area's rectangle.
std::optional<float> FitPanel(eng::GameObject* panel, const eng::RectTransform* area, float top, float bottom,
                              float side, const eng::RectTransform* measure = nullptr);

// Sets `panel`'s scale to `fromScale` times `fit` and tweens it to `fit` in `seconds` (OutBack,
// linked to the panel). Nothing without a panel.
void PopInAt(eng::GameObject* panel, float fit, float fromScale, float seconds);

// Adds `click` to the Button on `object`. An object without one logs "<who>: the button object
// '<name>' has no Button"; nothing without an object.
void BindButton(eng::GameObject* object, const std::string& who, std::function<void()> click);
void BindButton(const eng::Ref<eng::GameObject>& object, const std::string& who, std::function<void()> click);

// Adds `click` to `button`, when there is one.
void BindButton(CustomButton* button, std::function<void()> click);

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

// Coins through UiManager.OnUpdateTotalCoin; without a UiManager the error is logged, nothing is
// paid and this returns false. `who` names the caller in the log.
bool PayCoins(int coins, const std::string& who);

// Shows or hides the object (a button's object), when there is one.
void SetActive(eng::GameObject* object, bool active);
void SetActive(const eng::Ref<eng::GameObject>& object, bool active);
void SetActive(const eng::Ref<CustomButton>& button, bool active);

// `method` on `popup` while it lives: the handler the ad facade's lists keep, since the facade
// outlives scenes.
template <class P>
std::function<void()> Guarded(P* popup, void (P::*method)()) {
    eng::Ref<P> self(popup);
    return [self, method] {
        if (P* p = self.get()) (p->*method)();
    };
}

}  // namespace popupkit
