// Our own ad mediation SDK stand-in. It behaves like a small mediation SDK seen from the game:
// an SDK key and an initialise call that reports back, a banner, and interstitial, rewarded and
// app-open units that load (filled or not), report readiness, show and raise their events.
//
//   - Loads take kLoadLatency seconds of real (unscaled) time and then succeed or fail with
//     "no fill" according to the fill switch (SetFill, default on). Initialising takes
//     kInitLatency seconds; every InitializeSdk call reports initialised once more.
//   - A shown ad covers the window with a full-screen placeholder (AdOverlay) that takes all
//     pointer input while it shows: interstitials can be closed once their countdown ends,
//     rewarded videos can be closed at any time but grant their reward only when watched to
//     the end, app-open ads can be closed at once.
//   - Every event is delivered on the main thread, in the frame phase after the per-frame
//     hooks: the outcome of a call (displayed, display failed, hidden, clicked) arrives in the
//     next such phase, never inside the call.
//   - Showing an ad reports revenue right after it is displayed (an AdInfo with the revenue in
//     US dollars, the format, the unit and the network that filled it).
//   - While a full-screen ad shows, the game is paused (eng::Time::SetPaused): game time, physics
//     and scaled tweens stop, as a phone pauses an app behind an ad; the SDK's own timers run on
//     unscaled time. The pause ends when the ad closes.
//
// The SDK's state belongs to the running world (it lives in an engine module), so each world
// starts with an uninitialised SDK, no units and fill on. Calls made without a world log an
// error and do nothing.
#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/core/Math.h"

enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen };

// The format names the SDK reports in AdInfo::adFormat: "BANNER", "INTER", "REWARDED", "APPOPEN".
const char* AdFormatName(AdFormat format);
// Lower-case names for dumps and tools: "banner", "interstitial", "rewarded", "appopen".
const char* AdFormatKey(AdFormat format);

// What the SDK tells about one loaded or shown ad.
struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;
    std::string networkName;
    // US dollars earned by the impression (known from the display on).
    double revenue = 0;
};

struct AdErrorInfo {
    // kErrorNoFill, kErrorNotInitialized, kErrorAdNotReady, kErrorAlreadyShowing, kErrorDisplay.
    int code = 0;
    std::string message;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

struct AdSdkConfiguration {
    bool isSuccessfullyInitialized = false;
};

enum class BannerPosition { TopCenter, BottomCenter };

// The events of one ad format. The first argument is always the ad unit identifier.
struct AdFormatEvents {
    eng::Event<const std::string&, const AdInfo&> OnAdLoadedEvent;
    eng::Event<const std::string&, const AdErrorInfo&> OnAdLoadFailedEvent;
    eng::Event<const std::string&, const AdInfo&> OnAdDisplayedEvent;
    eng::Event<const std::string&, const AdErrorInfo&, const AdInfo&> OnAdDisplayFailedEvent;
    eng::Event<const std::string&, const AdInfo&> OnAdClickedEvent;
    eng::Event<const std::string&, const AdInfo&> OnAdHiddenEvent;
    eng::Event<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
    // Rewarded units only.
    eng::Event<const std::string&, const AdReward&, const AdInfo&> OnAdReceivedRewardEvent;
};

// The ad now on screen, as the placeholder and the runner see it.
struct ShowingAd {
    std::string adUnitIdentifier;
    AdFormat format = AdFormat::Interstitial;
    AdInfo info;
    // Real seconds since it was shown, and the length of its countdown.
    float elapsed = 0;
    float duration = 0;
    // A rewarded video that has granted its reward.
    bool rewardGranted = false;

    float remaining() const { return duration > elapsed ? duration - elapsed : 0.0f; }
    // The close button works: at once for rewarded and app-open ads, after the countdown for
    // interstitials.
    bool canClose() const { return format != AdFormat::Interstitial || elapsed >= duration; }
};

class AdSdk {
public:
    static constexpr float kInitLatency = 0.25f;
    static constexpr float kLoadLatency = 0.5f;
    // Countdowns of the shown formats, real seconds.
    static constexpr float kInterstitialSeconds = 5.0f;
    static constexpr float kRewardedSeconds = 15.0f;
    static constexpr float kAppOpenSeconds = 3.0f;

    static constexpr int kErrorNoFill = 204;
    static constexpr int kErrorNotInitialized = -5601;
    static constexpr int kErrorAdNotReady = -24;
    static constexpr int kErrorAlreadyShowing = -23;
    static constexpr int kErrorDisplay = -4205;

    // ---- start-up ----
    static eng::Event<const AdSdkConfiguration&>& OnSdkInitializedEvent();
    static void SetSdkKey(const std::string& key);
    // True for 86 characters of letters, digits, '-' and '_'.
    static bool IsValidSdkKey(const std::string& key);
    // Starts initialising; reports OnSdkInitializedEvent after kInitLatency. Without a valid SDK
    // key it logs an error and never reports.
    static void InitializeSdk();
    static bool IsInitialized();

    // ---- per-format events ----
    static AdFormatEvents& Banner();
    static AdFormatEvents& Interstitial();
    static AdFormatEvents& Rewarded();
    static AdFormatEvents& AppOpen();
    static AdFormatEvents& Events(AdFormat format);

    // ---- banner ----
    // Creates the banner unit and starts loading it; a shown, loaded banner is a strip at its
    // position that pays revenue once per show.
    static void CreateBanner(const std::string& adUnitId, BannerPosition position);
    static void SetBannerBackgroundColor(const std::string& adUnitId, eng::Color color);
    static void ShowBanner(const std::string& adUnitId);
    static void HideBanner(const std::string& adUnitId);
    static bool IsBannerShown(const std::string& adUnitId);

    // ---- full-screen units ----
    // A load while the unit is loading or ready does nothing more.
    static void LoadInterstitial(const std::string& adUnitId);
    static bool IsInterstitialReady(const std::string& adUnitId);
    static void ShowInterstitial(const std::string& adUnitId);
    static void LoadRewardedAd(const std::string& adUnitId);
    static bool IsRewardedAdReady(const std::string& adUnitId);
    static void ShowRewardedAd(const std::string& adUnitId);
    static void LoadAppOpenAd(const std::string& adUnitId);
    static bool IsAppOpenAdReady(const std::string& adUnitId);
    static void ShowAppOpenAd(const std::string& adUnitId);

    // ---- the ad on screen ----
    // The ad now showing, or nullptr.
    static const ShowingAd* Showing();
    // The showing ad runs to its end (a rewarded video grants its reward) and closes.
    static bool FinishShowing();
    // Closes the showing ad as it is (early: no reward). Refused for an interstitial whose
    // countdown runs unless `force` (the runner's "ad close").
    static bool CloseShowing(bool force = false);
    // A tap on the ad's call to action.
    static void ClickShowing();

    // ---- switches for tests and the runner ----
    // Loads finishing from now on succeed (true) or fail with no fill (false).
    static void SetFill(bool fill);
    static bool Fill();
    // Shows from now on fail to display (true) or display normally (false, the default).
    static void SetDisplayFailure(bool fail);
    // Loads started, per format, since the world began (for tests and tools).
    static int LoadRequests(AdFormat format);
};
