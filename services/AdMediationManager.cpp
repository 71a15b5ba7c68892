/*
 * Connects the ad SDK's events to AdManager for banner, interstitial, rewarded and app-open ads.
 * Start-up runs in two steps: OnStart sets the key and initialises the SDK, and its initialised
 * event then sets up the formats. Interstitials and rewarded videos go round a cycle of load,
 * show, close and load again, with a growing delay after failed loads. Results travel back through
 * the callbacks kept from the last show request and, for rewards, through AdManager's list.
 * canShowAppOpen is shared by the formats, so that a full-screen ad is not followed at once by an
 * app-open one.
 */
#include "services/AdMediationManager.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/StateDump.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "services/AdManager.h"
#include "services/AnalyticsService.h"

namespace {

// The runner's "ads" section: the facade's state, the ad on screen and the handlers waiting on
// the three lists.
const bool kAdsSection = [] {
    // Registration is a side effect of initialising this constant. The facade is looked up at each
    // dump, so the section can be registered before one exists.
    eng::StateDump::AddSection("ads", [] {
        AdManager* ads = AdManager::Instance.get();
        if (!ads) return nlohmann::json(nullptr);
        const ShowingAd* showing = AdSdk::Showing();
        return nlohmann::json{
            {"AdRewardIsLoaded", ads->AdRewardIsLoaded},
            {"waitingLevelCounToShowInterstitial", ads->waitingLevelCounToShowInterstitial},
            {"watingTimeToShowInterstitial", ads->watingTimeToShowInterstitial},
            {"showing", showing ? nlohmann::json(AdFormatKey(showing->format)) : nlohmann::json(nullptr)},
            {"handlers",
             {{"adsRewardCallback", ads->adsRewardCallback.Methods()},
              {"adsInterCallback", ads->adsInterCallback.Methods()},
              {"updateVideoBtns", ads->updateVideoBtns.Methods()}}}};
    });
    return true;
}();

std::string ErrorText(const AdErrorInfo& e) {
    return fmt::format("{} (code {})", e.message, e.code);
}

}  // namespace

// Doubles the wait with each failure in a row, with the exponent held at kMaxRetryExponent.
// Callers count the failure first, so below that cap the first one waits 2 s, the second 4 s and
// the third 8 s.
float AdMediationManager::RetryDelaySeconds(int attempt) {
    return std::pow(2.0f, static_cast<float>(std::min(kMaxRetryExponent, attempt)));
}

// An empty id fails on the length, which has to be tested as well because all_of is true for an
// empty range. Upper-case digits such as 'A' are rejected.
bool AdMediationManager::IsValidAdUnitId(const std::string& id) {
    return id.size() == 16 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

void AdMediationManager::Reflect(eng::FieldVisitor& v) {
    v("bannerAdUnitId", bannerAdUnitId);
    v("intertitialAdUnit", intertitialAdUnit);
    v("rewardAdUnit", rewardAdUnit);
    v("AppOpenAdUnitId", AppOpenAdUnitId);
    v("sdkKey", sdkKey);
}

void AdMediationManager::OnCreate() {
    CheckSettings();
}

void AdMediationManager::CheckSettings() const {
    const std::pair<const char*, const std::string*> units[] = {{"bannerAdUnitId", &bannerAdUnitId},
                                                                {"intertitialAdUnit", &intertitialAdUnit},
                                                                {"rewardAdUnit", &rewardAdUnit},
                                                                {"AppOpenAdUnitId", &AppOpenAdUnitId}};
    for (const auto& [field, value] : units)
        if (!IsValidAdUnitId(*value))
            eng::Log::Error(
                fmt::format("AdMediationManager on '{}': {} is not 16 lower-case hex digits", name(), field));
    if (!AdSdk::IsValidSdkKey(sdkKey))
        eng::Log::Error(fmt::format(
            "AdMediationManager on '{}': sdkKey is not 86 letters, digits, '-' or '_'; ads stay off",
            name()));
}

void AdMediationManager::OnStart() {
    InitAds();
}

// The listeners hold a bare pointer to this adapter, so each must be off its event before the
// adapter is gone.
void AdMediationManager::OnDestroy() {
    for (auto& remove : *unsubscribe_)
        remove();
    unsubscribe_->clear();
}

// SDK handlers have to be attached through here, because each subscription also stores its own
// removal for OnDestroy; a listener added directly would stay behind.
template <class... Args>
void AdMediationManager::Subscribe(eng::Event<Args...>& event, void (AdMediationManager::*handler)(Args...)) {
    const auto handle = event.AddListener([this, handler](Args... args) { (this->*handler)(args...); });
    // The SDK's events live as long as the world; the adapter may go first.
    eng::Event<Args...>* source = &event;
    unsubscribe_->push_back([source, handle] { source->RemoveListener(handle); });
}

// The link to this component ends a waiting call when the adapter is destroyed, which matters
// because the callback uses a bare pointer to it.
void AdMediationManager::CallLater(float seconds, void (AdMediationManager::*call)()) {
    eng::Tween::Sequence()
        ->AppendInterval(seconds)
        .AppendCallback([this, call] { (this->*call)(); })
        .SetLink(*this);
}

// ---- start-up ----

void AdMediationManager::InitAds() {
    // Listening starts before InitializeSdk, so the event is caught even if it is raised during
    // that call.
    Subscribe(AdSdk::OnSdkInitializedEvent(), &AdMediationManager::OnSdkInitializedEvent);
    AdSdk::SetSdkKey(sdkKey);
    AdSdk::InitializeSdk();
    eng::Log::Info("AdMediation: initialising the ad SDK");
}

void AdMediationManager::OnSdkInitializedEvent(const AdSdkConfiguration& /*configuration*/) {
    // Should the event come again, the flag keeps the set-up from running twice, which would
    // attach each handler a second time and record each ad's revenue twice.
    if (!isInitialized) {
        isInitialized = true;
        eng::Log::Info("AdMediation: ad SDK initialised");
        InitializeBannerAds();
        InitializeInterstitialAds();
        InitializeRewardedAds();
        InitializeAppOpenAds();
    }
    canShowAppOpen = true;
}

void AdMediationManager::InitializeBannerAds() {
    AdSdk::CreateBanner(bannerAdUnitId, BannerPosition::BottomCenter);
    AdSdk::SetBannerBackgroundColor(bannerAdUnitId, eng::Color(0, 0, 0, 1));
    Subscribe(AdSdk::Banner().OnAdRevenuePaidEvent, &AdMediationManager::OnRewardedAdRevenuePaidEvent);
    eng::Log::Info("AdMediation: banner set up at the bottom centre");
}

void AdMediationManager::InitializeInterstitialAds() {
    AdFormatEvents& e = AdSdk::Interstitial();
    Subscribe(e.OnAdLoadedEvent, &AdMediationManager::OnInterstitialLoadedEvent);
    Subscribe(e.OnAdLoadFailedEvent, &AdMediationManager::OnInterstitialLoadFailedEvent);
    Subscribe(e.OnAdDisplayedEvent, &AdMediationManager::OnInterstitialDisplayedEvent);
    Subscribe(e.OnAdClickedEvent, &AdMediationManager::OnInterstitialClickedEvent);
    Subscribe(e.OnAdHiddenEvent, &AdMediationManager::OnInterstitialHiddenEvent);
    Subscribe(e.OnAdDisplayFailedEvent, &AdMediationManager::OnInterstitialAdFailedToDisplayEvent);
    Subscribe(e.OnAdRevenuePaidEvent, &AdMediationManager::OnRewardedAdRevenuePaidEvent);
    // Loading comes last, so that the handlers are in place for its result.
    LoadInterstitial();
}

void AdMediationManager::InitializeRewardedAds() {
    AdFormatEvents& e = AdSdk::Rewarded();
    Subscribe(e.OnAdLoadedEvent, &AdMediationManager::OnRewardedAdLoadedEvent);
    Subscribe(e.OnAdLoadFailedEvent, &AdMediationManager::OnRewardedAdLoadFailedEvent);
    Subscribe(e.OnAdDisplayedEvent, &AdMediationManager::OnRewardedAdDisplayedEvent);
    Subscribe(e.OnAdClickedEvent, &AdMediationManager::OnRewardedAdClickedEvent);
    Subscribe(e.OnAdRevenuePaidEvent, &AdMediationManager::OnRewardedAdRevenuePaidEvent);
    Subscribe(e.OnAdHiddenEvent, &AdMediationManager::OnRewardedAdHiddenEvent);
    Subscribe(e.OnAdDisplayFailedEvent, &AdMediationManager::OnRewardedAdFailedToDisplayEvent);
    Subscribe(e.OnAdReceivedRewardEvent, &AdMediationManager::OnRewardedAdReceivedRewardEvent);
    LoadRewardedAd();
}

// No load starts here; ShowAppOpenAds requests one when it finds none ready.
void AdMediationManager::InitializeAppOpenAds() {
    AdFormatEvents& e = AdSdk::AppOpen();
    Subscribe(e.OnAdHiddenEvent, &AdMediationManager::OnAppOpenDismissedEvent);
    Subscribe(e.OnAdRevenuePaidEvent, &AdMediationManager::OnRewardedAdRevenuePaidEvent);
}

// ---- banner ----

void AdMediationManager::ShowBanner() {
    AdSdk::ShowBanner(bannerAdUnitId);
    eng::Log::Info("AdMediation: show banner");
}

void AdMediationManager::HideBanner() {
    AdSdk::HideBanner(bannerAdUnitId);
}

// ---- interstitial ----

void AdMediationManager::LoadInterstitial() {
    AdSdk::LoadInterstitial(intertitialAdUnit);
    eng::Log::Info("AdMediation: loading an interstitial");
}

bool AdMediationManager::IsInterReady() const {
    return AdSdk::IsInterstitialReady(intertitialAdUnit);
}

void AdMediationManager::OnInterstitialLoadedEvent(const std::string&, const AdInfo&) {
    _retryAttempt = 0;
}

// Each failed load books the next one, with no limit on the number; only the delay is capped. A
// successful load sets the counter back to 0.
void AdMediationManager::OnInterstitialLoadFailedEvent(const std::string&, const AdErrorInfo& errorInfo) {
    ++_retryAttempt;
    const float delay = RetryDelaySeconds(_retryAttempt);
    CallLater(delay, &AdMediationManager::LoadInterstitial);
    eng::Log::Info(fmt::format("AdMediation: interstitial failed to load: {}; retrying in {} s",
                               ErrorText(errorInfo), delay));
}

void AdMediationManager::OnInterstitialAdFailedToDisplayEvent(const std::string&, const AdErrorInfo&,
                                                              const AdInfo&) {
    // A display failure ends the request just as a close does, so the waiting caller is told here
    // too and adsInterCallback still fires.
    if (_acInter) _acInter();
    LoadInterstitial();
}

void AdMediationManager::OnInterstitialHiddenEvent(const std::string&, const AdInfo&) {
    if (_acInter) _acInter();
    LoadInterstitial();
}

void AdMediationManager::OnInterstitialDisplayedEvent(const std::string&, const AdInfo&) {}
void AdMediationManager::OnInterstitialClickedEvent(const std::string&, const AdInfo&) {}

void AdMediationManager::ShowIntertitial(std::function<void()> acInter) {
    eng::Log::Info("AdMediation: show interstitial");
    // When nothing is ready, acInter is dropped uncalled, so callers that wait for it must ask
    // IsInterReady first, as AdManager does.
    if (!IsInterReady()) return;
    // Closing a full-screen ad can bring a focus event with it; with the flag off, ShowAppOpenAds
    // lets one turn pass instead of showing a second ad.
    canShowAppOpen = false;
    _acInter = std::move(acInter);
    AdSdk::ShowInterstitial(intertitialAdUnit);
}

// ---- rewarded ----

void AdMediationManager::LoadRewardedAd() {
    // Each load starts unwatched, so one video's reward cannot be claimed by the next. The close
    // handler therefore has to read isWatched before it loads again.
    isWatched = false;
    AdSdk::LoadRewardedAd(rewardAdUnit);
    eng::Log::Info("AdMediation: loading a rewarded video");
}

bool AdMediationManager::IsRewardedReady() const {
    return AdSdk::IsRewardedAdReady(rewardAdUnit);
}

void AdMediationManager::Request() {
    if (!IsRewardedReady()) LoadRewardedAd();
}

void AdMediationManager::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&) {
    _rewardRetryAttempt = 0;
    if (AdManager* ads = AdManager::Instance.get()) ads->AdRewardIsLoaded = true;
}

void AdMediationManager::OnRewardedAdLoadFailedEvent(const std::string&, const AdErrorInfo& errorInfo) {
    ++_rewardRetryAttempt;
    const float delay = RetryDelaySeconds(_rewardRetryAttempt);
    CallLater(delay, &AdMediationManager::LoadRewardedAd);
    eng::Log::Info(fmt::format("AdMediation: rewarded video failed to load: {}; retrying in {} s",
                               ErrorText(errorInfo), delay));
}

void AdMediationManager::OnRewardedAdDisplayedEvent(const std::string&, const AdInfo&) {
    if (_onRewardAdDisplay) _onRewardAdDisplay();
}

void AdMediationManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const AdErrorInfo&,
                                                          const AdInfo&) {
    LoadRewardedAd();
}

void AdMediationManager::OnRewardedAdClickedEvent(const std::string&, const AdInfo&) {}

void AdMediationManager::OnRewardedAdReceivedRewardEvent(const std::string&, const AdReward&, const AdInfo&) {
    isWatched = true;
}

// isWatched is read when kRewardCloseDelay has passed, not at the close itself, so a reward event
// that arrives in between still counts.
void AdMediationManager::OnRewardedAdHiddenEvent(const std::string&, const AdInfo&) {
    eng::Tween::Sequence()
        ->AppendInterval(kRewardCloseDelay)
        .AppendCallback([this] {
            if (_acRewarded) _acRewarded(isWatched);
            AdManager* ads = AdManager::Instance.get();
            // An earned reward is raised once: the list is emptied after the call, and a popup
            // must subscribe again for its next video. A video closed without a reward skips both
            // steps.
            if (isWatched && ads && ads->adsRewardCallback.HasHandlers()) {
                ads->adsRewardCallback.Invoke();
                ads->adsRewardCallback.Clear();
            }
            LoadRewardedAd();
            if (AdManager* facade = AdManager::Instance.get()) facade->AdRewardIsLoaded = false;
        })
        .SetLink(*this);
}

// Without a ready video neither callback runs. Both may be null, as AdManager passes them; each is
// tested before use, and the reward then arrives through adsRewardCallback alone.
void AdMediationManager::ShowReward(std::function<void(bool)> onClaimReward,
                                    std::function<void()> onRewardAdOpen) {
    eng::Log::Info("AdMediation: show rewarded video");
    if (!IsRewardedReady()) return;
    canShowAppOpen = false;
    _acRewarded = std::move(onClaimReward);
    _onRewardAdDisplay = std::move(onRewardAdOpen);
    AdSdk::ShowRewardedAd(rewardAdUnit);
}

// ---- app-open ----

void AdMediationManager::ShowAppOpenAds() {
    // With no ad ready this only requests one and leaves canShowAppOpen as it is. After an
    // interstitial, the first call that finds an ad ready just turns the flag back on, and the
    // second shows the ad.
    if (!AdSdk::IsAppOpenAdReady(AppOpenAdUnitId)) {
        AdSdk::LoadAppOpenAd(AppOpenAdUnitId);
        return;
    }
    if (canShowAppOpen)
        AdSdk::ShowAppOpenAd(AppOpenAdUnitId);
    else
        canShowAppOpen = true;
}

void AdMediationManager::OnAppOpenDismissedEvent(const std::string&, const AdInfo&) {
    AdSdk::LoadAppOpenAd(AppOpenAdUnitId);
}

void AdMediationManager::OnFocus(bool focused) {
    // Focus events that come before initialisation or while an ad is on screen are ignored, so
    // they do not use up the skipped turn.
    if (focused && isInitialized && !AdSdk::Showing()) ShowAppOpenAds();
}

// ---- revenue ----

void AdMediationManager::OnRewardedAdRevenuePaidEvent(const std::string&, const AdInfo& adInfo) {
    const double revenue = adInfo.revenue;
    eng::Log::Info(fmt::format("adinfo.Revenue: {}", revenue));
    eng::Log::Info(fmt::format("revenue: {}", revenue));
    // All four formats share this handler, so ad_format is what tells their records apart. The
    // revenue is passed on unconverted and labelled USD.
    AnalyticsService::Record("ad_impression", {{"value", revenue},
                                               {"ad_platform", kAdPlatform},
                                               {"ad_format", adInfo.adFormat},
                                               {"currency", "USD"},
                                               {"ad_unit_name", adInfo.adUnitIdentifier},
                                               {"ad_source", adInfo.networkName}});
    eng::Log::Info(fmt::format("revenue-end: {}", revenue));
}
