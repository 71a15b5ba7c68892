// The adapter over the ad mediation SDK (AdSdk): initialises it, owns the four ad units (banner,
// interstitial, rewarded video, app-open), reloads them with an exponential back-off after
// failures, turns the SDK's events into the facade's state and reports ad revenue to analytics.
//
// Start-up: on its first frame it subscribes to the SDK's initialised event, sets the SDK key and
// initialises the SDK. The first initialised event sets up, in order, the banner, the
// interstitial, the rewarded and the app-open units (the interstitial and rewarded units start
// loading); any later initialised event sets up nothing again. Every initialised event re-arms
// canShowAppOpen.
//
// App-open adverts are offered when the app comes back to the foreground (OnFocus(true)), once
// the units are set up and no other ad is on screen: the first such return starts loading the
// app-open unit, a later one shows it. The first return after an interstitial or rewarded video
// only re-arms canShowAppOpen (a focus change caused by the ad itself must not chain a second ad).
//
// Settings: the SDK key (86 letters, digits, '-' or '_') and the four ad unit identifiers (16
// lower-case hex digits each) are fields authored on the AdServices object; the defaults below
// have the same form. None of them is ever written to the log.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "services/AdSdk.h"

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
    std::string bannerAdUnitId = "4f1c9a7e2b6d8035";
    std::string intertitialAdUnit = "9b3e5d7a1c2f4086";
    int _retryAttempt = 0;
    std::string rewardAdUnit = "c86a2e4f0d9b1735";
    int _rewardRetryAttempt = 0;
    std::string AppOpenAdUnitId = "17d0b5f3e8a2c694";
    std::string sdkKey =
        "PtYgjmUhBel31iEl2hpChYgCfrL1spNxnyVmihA_2O76UMFxFkM_R5Kjp1vRt-1fjORS_6ilI8ihN5KXSc7Tvo";

    // Longest wait between failed loads, as a power of two (2^6 = 64 s).
    static constexpr int kMaxRetryExponent = 6;
    // Delay between a rewarded video's close and the reward hand-out, in tween time.
    static constexpr float kRewardCloseDelay = 0.15f;
    // The "ad_platform" value of the "ad_impression" event.
    static constexpr const char* kAdPlatform = "PinHeistMediation";

    // 2^min(6, attempt) seconds: 2, 4, 8, 16, 32, 64, 64, … for attempts 1, 2, 3, …
    static float RetryDelaySeconds(int attempt);
    // 16 lower-case hexadecimal digits.
    static bool IsValidAdUnitId(const std::string& id);

    void Reflect(eng::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;  // InitAds
    void OnDestroy() override;
    // Back in the foreground: the chance to offer an app-open advert (see above).
    void OnFocus(bool focused) override;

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

    // ---- SDK event handlers ----
    void OnSdkInitializedEvent(const AdSdkConfiguration& configuration);
    void OnInterstitialLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialLoadFailedEvent(const std::string& adUnitId, const AdErrorInfo& errorInfo);
    void OnInterstitialDisplayedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, const AdErrorInfo& errorInfo,
                                              const AdInfo& adInfo);
    void OnInterstitialClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialHiddenEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const AdErrorInfo& errorInfo);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const AdErrorInfo& errorInfo,
                                          const AdInfo& adInfo);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdHiddenEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const AdReward& reward,
                                         const AdInfo& adInfo);
    // Revenue of every format (banner, interstitial, rewarded, app-open).
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnAppOpenDismissedEvent(const std::string& adUnitId, const AdInfo& adInfo);

private:
    void InitializeBannerAds();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeAppOpenAds();
    // Runs `call` on this adapter `seconds` of game time from now (a delayed call that dies
    // with the adapter).
    void CallLater(float seconds, void (AdMediationManager::*call)());
    // Subscribes `handler` to `event` for the adapter's life.
    template <class... Args>
    void Subscribe(eng::Event<Args...>& event, void (AdMediationManager::*handler)(Args...));
    // Logs an error for a setting that does not have its form (the value itself is not shown).
    void CheckSettings() const;

    // Removes this adapter's SDK listeners.
    eng::Runtime<std::vector<std::function<void()>>> unsubscribe_;
};
