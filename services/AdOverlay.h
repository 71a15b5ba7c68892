// The full-screen placeholder the ad SDK stand-in draws while an ad shows, and the strip of a
// shown banner. The placeholder is a UI canvas above everything else (kSortingOrder) whose
// opaque backdrop takes every pointer press, so the game gets no input while the ad shows. It
// shows an "Ad" badge, the format, the filling network, a countdown in seconds with a progress
// bar, a call-to-action button (a click on the ad) and a close button: inactive (greyed, with
// the seconds left) during an interstitial's countdown, always active for rewarded videos (a
// video closed early grants nothing) and app-open ads.
//
// The placeholder lives in the scene that survives scene loads and reads the showing ad from
// AdSdk::Showing() every frame; the SDK creates and removes it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/VectorIcon.h"

class AdOverlay : public eng::Component {
    ENG_COMPONENT(AdOverlay)

    static constexpr int kSortingOrder = 30000;

    eng::Ref<eng::Canvas> canvas;
    eng::Ref<eng::Text> formatText;
    eng::Ref<eng::Text> networkText;
    eng::Ref<eng::Text> statusText;
    eng::Ref<eng::Image> progressFill;
    eng::Ref<eng::Button> closeButton;
    eng::Ref<eng::Image> closeBackground;
    eng::Ref<eng::VectorIcon> closeIcon;
    eng::Ref<eng::Text> closeCountdown;
    eng::Ref<eng::Button> ctaButton;

    void OnStart() override;
    void OnUpdate() override;

    // Builds the placeholder for the showing ad (root "AdSdkOverlay", kept across scene loads).
    static eng::GameObject* Create();
    // A banner strip at the top or bottom of the screen.
    static eng::GameObject* CreateBannerStrip(bool top, eng::Color background);
    static void RecolourBannerStrip(eng::GameObject* strip, eng::Color background);

    // Whole seconds shown for `remaining` seconds of countdown (rounded up).
    static int DisplayedSeconds(float remaining);

private:
    void Refresh();
};
