// The full-screen cover every level change goes through.
//
// FadingIn darkens the screen (the animation trigger "FadingIn") and makes the image block
// touches. When the cover is complete the fade-in clip sends OnAnimationDone: the stored
// full-cover callback runs, then GameManager.PrepareGame() rebuilds the game behind the cover.
// The first FadingOut after that (the first character prepared in the new level) lifts the
// cover (trigger "FadingOut") and 0.15 s later runs the stored continuation. Errors thrown by the
// callbacks or by PrepareGame are logged and swallowed; a failed full-cover callback does not stop
// the rebuild.
//
//   clear --FadingIn--> covering --OnAnimationDone--> covered --FadingOut--> lifting --0.15 s--> clear
//
// The image takes every tap from FadingIn until the lift is over: the continuation has run and
// the fade-out clip has ended (the animator is back in kClearState). Letting taps through as
// soon as the lift starts would hand a tap to the home screen that the continuation is about to
// replace (Settings opening over a level that starts 0.15 s later). IsCovering() tells.
#pragma once

#include <functional>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"

class Fading : public eng::Component {
    ENG_COMPONENT(Fading)

    using Callback = std::function<void()>;

    // Set when a Fading is created; reads as none once that one is destroyed.
    static inline eng::Ref<Fading> Instance;

    // Seconds between the start of the lift and the continuation.
    static constexpr float kFadeOutCallbackDelay = 0.15f;
    // The animator state of a clear screen.
    static constexpr const char* kClearState = "Clear";

    void OnCreate() override;
    void OnStart() override;
    // Gives the taps back once a lift is over.
    void OnUpdate() override;

    // Covers the screen; either callback may be empty. A FadingIn while a fade runs replaces both.
    void FadingIn(Callback callbackAfterFadingInCompleted, Callback callbackAfterFadingOutCompleted);
    // Sent by the fade-in clip at full cover.
    void OnAnimationDone();
    // The full-cover callback (once), then GameManager.PrepareGame(), each guarded on its own.
    void ExeCallback();
    // Lifts the cover; only the first call after a FadingIn does anything.
    void FadingOut();
    // The continuation (once).
    void OnFadingOutDone();

    bool needFadeOut() const { return _needFadeOut; }
    // The cover takes the taps (from FadingIn until its lift is over).
    bool IsCovering() const;
    eng::Animator* animator() const { return _anim->get(); }
    eng::Image* image() const { return _image->get(); }

private:
    eng::Runtime<eng::Ref<eng::Animator>> _anim;
    eng::Runtime<eng::Ref<eng::Image>> _image;
    bool _needFadeOut = false;
    eng::Runtime<Callback> _callbackAfterFadingInCompleted;
    eng::Runtime<Callback> _callbackAfterFadingOutCompleted;
    // A lift has started and the taps go back once it is over; set when the continuation ran.
    eng::Runtime<bool> _lifting;
    eng::Runtime<bool> _continuationRan;
};
