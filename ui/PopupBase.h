// Base of every full-screen panel of the gameplay scene (home, HUD, win, lose, settings …).
//
// A popup starts hidden: its creation hook deactivates its own object, so every popup must be in
// the UI (active) when the scene loads. Show and Hide follow a fixed order around four hooks
// that concrete popups override; opening animations belong to those hooks.
//
//   Show(cb)  store cb (when given) → copy the offsets of UiManager's popupTargetPosition
//             → OnShowing → activate → OnShown
//   Hide()    OnHiding → deactivate → OnHidden → the stored callback, if any
//
// The hide callback stays stored and runs again on every later Hide. Showing a visible popup,
// or hiding a hidden one, runs the same steps (and hooks) again.
//
// The back key (Android's back button, `escape` on desktop and in the headless runner): every
// frame UiManager looks for the key going down and calls OnBackKey() on the top-most shown popup
// only (the one drawn last: highest canvas sorting order, then latest in the hierarchy). The
// default does nothing, which is right for the home screen. A popup that can be left overrides
// it with what its own close or back button does, for example:
//
//     void OnBackKey() override { OnClickBtnBack(); }
//
// The handler then goes through the same once-per-showing guards as a tap. UiManager ignores the
// key while the splash, a covering fader or a full-screen ad is up, as it ignores taps there.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

class PopupBase : public eng::Component {
    ENG_COMPONENT_BASE(PopupBase)

    // Runs at the end of every Hide once set by Show(callback).
    std::function<void()> callbackWhenHide;

    // Hides the popup's object. Derived popups that override it call it first.
    void OnCreate() override;

    void Show();
    void Show(std::function<void()> callback);
    void Hide();

    virtual void OnShowing() {}
    virtual void OnShown() {}
    virtual void OnHiding() {}
    virtual void OnHidden() {}
    // The back key went down while this is the top-most shown popup. Does nothing by default.
    virtual void OnBackKey() {}

    // The popup's object is active.
    bool IsShown() const;

    // Gives `target` the lower-left and upper-right offsets of `source` (each from its own
    // anchors); the target keeps its anchors and pivot.
    static void CopyOffsets(const eng::RectTransform& source, eng::RectTransform& target);

private:
    // Set while Show activates the object, so that a popup authored inactive, whose creation
    // hook only runs at that moment, is not hidden again by it.
    eng::Runtime<bool> _activating;
};
