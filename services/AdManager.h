// The ad facade that popups talk to. It holds the three multicast lists through which popups
// learn that a rewarded video granted its reward (`adsRewardCallback`), that an interstitial
// request is over (`adsInterCallback`) and that video buttons should refresh (`updateVideoBtns`,
// raised every frame), and it paces interstitials. The SDK work is done by the adapter,
// AdMediationManager. Nothing here is stored: each start of the app begins from the initial
// values.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "services/MulticastAction.h"

class AdMediationManager;

class AdManager : public eng::Component {
    ENG_COMPONENT(AdManager)

    // The live facade, set when the component is created.
    static inline eng::Ref<AdManager> Instance;

    // Upper bound of the time since the last interstitial.
    static constexpr float kMaxWaitingTime = 30.0f;

    // A rewarded video is loaded and can be offered; video buttons are enabled exactly then.
    bool AdRewardIsLoaded = false;
    AdsRewardCallback adsRewardCallback;
    AdsInterCallback adsInterCallback;
    UpdateVideoBtns updateVideoBtns;
    // End-game popups shown since the last interstitial, capped at CountLevelWinShowAds.
    int waitingLevelCounToShowInterstitial = 0;
    // Written by Play and Back; nothing reads it.
    bool allowShowBanner = false;
    // Seconds since the last interstitial, capped at kMaxWaitingTime.
    float watingTimeToShowInterstitial = 999999.0f;
    // The adapter, set in the scene.
    eng::Ref<AdMediationManager> adMediation;

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;
    void OnDestroy() override;
    // Advances the interstitial waiting time and raises updateVideoBtns.
    void OnUpdate() override;

    // Asks the adapter for a rewarded video; the caller subscribed to adsRewardCallback first.
    void ShowVideo();
    // Applies the interstitial pacing and, when it passes, asks the adapter for an interstitial;
    // adsInterCallback is raised exactly once per call (at once, or when the interstitial closes).
    void ShowInter();
    // Banners are never shown.
    void ShowBanner() {}
    void HideBanner() {}
};
