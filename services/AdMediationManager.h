// The adapter over the ad mediation SDK: initialises it, owns the four ad units (banner,
// interstitial, rewarded video, app-open), reloads them with an exponential back-off after
// failures, turns the SDK's events into the facade's state and reports ad revenue to analytics.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"

class AdMediationManager : public eng::Component {
    ENG_COMPONENT(AdMediationManager)

    // Continuation of the last rewarded show: called on close, true exactly when rewarded.
    std::function<void(bool)> _acRewarded;
    // Called when the last requested rewarded video is displayed.
    std::function<void()> _onRewardAdDisplay;
    // Continuation of the last interstitial show, called when it is closed.
    std::function<void()> _acInter;
    bool isWatched = false;
    bool canShowAppOpen = true;
    bool isInitialized = false;
    std::string bannerAdUnitId;
    std::string intertitialAdUnit;
    int _retryAttempt = 0;
    std::string rewardAdUnit;
    int _rewardRetryAttempt = 0;
    std::string AppOpenAdUnitId;

    void Reflect(eng::FieldVisitor& v) override;
    void OnStart() override;  // InitAds

    void InitAds();
    void ShowReward(std::function<void(bool)> onClaimReward, std::function<void()> onRewardAdOpen);
    void ShowIntertitial(std::function<void()> acInter);
    bool IsRewardedReady() const;
    bool IsInterReady() const;
    void Request();
    void ShowAppOpenAds();
    void ShowBanner();
    void HideBanner();
    void LoadInterstitial();
    void LoadRewardedAd();
};
