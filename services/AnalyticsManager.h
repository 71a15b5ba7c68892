// Analytics events of the game. Every event operation is static, may be called at any time on
// the main thread, sends only on a phone (isMobile()) and never lets a failure escape: a failure
// is logged as "ERROR while <label>: <reason>" and play goes on.
//
// The event side lives in AnalyticsManager.cpp: every event of the game with its exact name and
// parameter order. The analytics service behind them is AnalyticsService, which records every
// event with typed parameters, logs it as "Analytics: <event> <name>=<value> …" and hands it to
// the outbox that sends it to the collector. The component side (start-up, login, remote
// configuration) is in AnalyticsManagerStartup.cpp.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"
#include "services/AnalyticsService.h"
#include "services/RemoteConfig.h"

class AnalyticsManager : public eng::Component {
    ENG_COMPONENT(AnalyticsManager)

    // Set when an AnalyticsManager is created; reads as none once that one is destroyed.
    static inline eng::Ref<AnalyticsManager> Instance;

    void OnCreate() override;

    // Start-up on the first frame (services/AnalyticsManagerStartup.cpp): the object survives
    // scene changes; the dependency check answers on the main thread; when it says Available the
    // initialisation starts (collection, remote defaults, fetch, the six remote values written
    // to GameBase) and the login event is sent, else an error line names the status.
    void OnStart() override;
    // Result of the dependency check; UnavailableOther until it answers.
    RemoteDependencyStatus dependencyStatus = RemoteDependencyStatus::UnavailableOther;
    // Logs "Fetching data...", starts a fetch that always asks the source and returns a task
    // that ends after the fetch-done step.
    RemoteTask FetchDataAsync();
    // The remote keys with their defaults, in the order they are installed.
    static const std::vector<std::pair<std::string, std::string>>& RemoteDefaults();
    // The service's predefined login event.
    static constexpr const char* kEventLogin = "login";

    // True exactly when the game runs on an Android or iOS device.
    static bool isMobile();

    // "level_started", "level_completed", "level_failed": level name = levelId (integer), level = mapName,
    // "level_by_index" = "level-<levelId>_<mapName>".
    static void LogEventLevelStarted(int levelId, const std::string& mapName);
    static void LogEventLevelCompleted(int levelId, const std::string& mapName);
    static void LogEventLevelFailed(int levelId, const std::string& mapName);
    // "level_skipped", with the parameters of "level_started": a level skipped by video.
    static void LogEventLevelSkipped(int levelId, const std::string& mapName);
    // "on_click_x5_reward", no parameters: the end-game bonus video granted its reward.
    static void LogEventOnClickx5Reward();
    // One-time funnels: sent at most once per device (the flag is set before sending).
    static void LogEventOnFirstStartLevel1();
    static void LogEventOnFirstStartLevel5();
    // Daily reward: "on_open_daily_reward" (shown), "on_new_daily_reward_day" (each refresh on a
    // day with a claim open), "on_click_x5_daily_reward" with "claim-reward-day-" = the claimed
    // step's index (integer), and the free-claim "on_click_claim_daily_reward" (same parameter).
    static void LogEventOnOpenDailyReward();
    static void LogEventOnDailyRewardDay();
    static void LogEventOnClickX5DailyReward(int dayIndex);
    static void LogEventOnClickClaimDailyReward(int dayIndex);

    // City: "on_city_build_success" with "city_build_success" = "zone-<z>_building-<b>_level-<l>";
    // the tutorial-passed and first-build-outside-the-tutorial funnels (each writes a debug line
    // naming itself first).
    static void LogEventCityBuildSuccess(int zoneIndex, int buildIndex, int levelIndex);
    static void LogEventOnPassTutorialInCity();
    static void LogEventOnFirstBuildNotByTutInCity();

    // Skin shop: "on_open_skin_shop" (shown), "buySkin" with "buySkin" = "buy-skin-<id>" and
    // "buyCarSkin" with "buyCarSkin" = "buy-car-skin-<id>" (bought with coins or won by video).
    static void LogEventOpenSkinShop();
    static void LogEventOnClickBuySkin(int skinIndex);
    static void LogEventOnClickBuySkinCar(int skinIndex);

    // "on_gift_code_success", no parameters: a gift code was redeemed (its gift granted).
    static void LogEventOnGiftCodeSuccess();
    // "on_event_video_reward_from_IAP_shop", no parameters: free coins by video in the coin shop.
    static void LogEventVideoRewardFromIAPShop();

    // Offered for screens that do not exist yet; nothing calls them today. LogEventInit sends the
    // login event (and logs nothing when that fails); "buyHat" / "buyPet" carry "buy-hat-<i>" /
    // "buy-pet-<i>", "buildingCastle" carries "build-<world>_<item>"; the rest have no parameters.
    static void LogEventInit();
    static void LogEventOnClick1kMoneyBtn();
    static void LogEventOnClickBuyHat(int hatIndex);
    static void LogEventOnClickBuyPet(int petIndex);
    static void LogEventOnClickRandomTrail();
    static void LogEventOnSkipReward();
    static void LogEventOnShowAdInter();
    static void LogEventOnClickOpenShop();
    static void LogEventOnClickOpenCastle();
    static void LogEventOnBuildingCastle(int worldIndex, int itemIndex);

    // Names the service gives the level-name and level parameters.
    static constexpr const char* kParameterLevelName = "level_name";
    static constexpr const char* kParameterLevel = "level";

private:
    eng::Routine InitializeRemoteConfig();
    void OnDependencyStatus(RemoteDependencyStatus status);
    static void OnFetchDone();
    // Writes the six remote values to GameBase; false when it stopped at a refused value.
    static bool ApplyRemoteValues();

    using Parameters = std::vector<AnalyticsParameter>;
    // Builds the parameters and sends, inside one guard: a failure is logged with `label` (none
    // when `label` is null) and swallowed.
    static void Send(const char* label, const std::string& eventName,
                     const std::function<Parameters()>& build);
    static void Send(const char* label, const std::string& eventName);
    static void LogLevelEvent(const std::string& eventName, int levelId, const std::string& mapName);
};
