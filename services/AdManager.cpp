/*
 * Paces interstitials and passes ad requests from popups to the adapter, answering through
 * multicast callback lists instead of return values. Two counters decide whether an interstitial
 * may run: OnUpdate advances the time, while the level count is only read and reset here, so the
 * popups' side has to raise it. Both must reach their configured minimum.
 */
#include "services/AdManager.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "core/GameBase.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "services/AdMediationManager.h"

void AdManager::Reflect(eng::FieldVisitor& v) {
    v("AdRewardIsLoaded", AdRewardIsLoaded);
    v("waitingLevelCounToShowInterstitial", waitingLevelCounToShowInterstitial);
    v("allowShowBanner", allowShowBanner);
    v("watingTimeToShowInterstitial", watingTimeToShowInterstitial);
    v("adMediation", adMediation);
}

void AdManager::OnCreate() {
    Instance = this;
}

void AdManager::OnDestroy() {
    // A facade that has already been replaced must not clear its successor's entry.
    if (Instance.get() == this) Instance = nullptr;
}

void AdManager::OnUpdate() {
    // The starting value of 999999 drops to 30 on the first update, which still satisfies a
    // configured wait of up to 30 s.
    watingTimeToShowInterstitial =
        std::min(watingTimeToShowInterstitial + eng::Time::deltaTime(), kMaxWaitingTime);
    if (updateVideoBtns.HasHandlers()) updateVideoBtns.Invoke();
}

void AdManager::ShowVideo() {
    if (AdMediationManager* adapter = adMediation.get())
        adapter->ShowReward(nullptr, nullptr);
    else
        eng::Log::Error("AdManager.ShowVideo: no ad adapter in the scene");
}

void AdManager::ShowInter() {
    const int firstOpenLevels = GameBase::FirstOpenCountLevelWinTurnOnAds();
    const int levelsBetween = GameBase::CountLevelWinShowAds();
    const int secondsBetween = GameBase::InterstitialTimeLevelCompleted();
    const int level = GameBase::CurrentLevel();
    if (level < firstOpenLevels) {
        eng::Log::Info(fmt::format(
            "Interstitial will not be shown. Level must be passed since opening app first time: {}",
            firstOpenLevels - level));
    } else if (watingTimeToShowInterstitial < static_cast<float>(secondsBetween) ||
               waitingLevelCounToShowInterstitial < levelsBetween) {
        eng::Log::Info(
            fmt::format("Interstitial will not be shown. Time to wait: {}. Number of levels must pass: {}",
                        static_cast<float>(secondsBetween) - watingTimeToShowInterstitial,
                        levelsBetween - waitingLevelCounToShowInterstitial));
    } else {
        // Both counters restart even if no ad turns out to be ready, so the next attempt waits the
        // full spacing again.
        waitingLevelCounToShowInterstitial = 0;
        watingTimeToShowInterstitial = 0;
        AdMediationManager* adapter = adMediation.get();
        // Readiness is tested here because ShowIntertitial returns without calling back when no ad
        // is ready, and the waiting popup would then hear nothing.
        if (adapter && adapter->IsInterReady()) {
            eng::Ref<AdManager> self(this);
            adapter->ShowIntertitial([self] {
                if (AdManager* facade = self.get())
                    if (facade->adsInterCallback.HasHandlers()) facade->adsInterCallback.Invoke();
            });
            return;
        }
    }
    if (adsInterCallback.HasHandlers()) adsInterCallback.Invoke();
}
