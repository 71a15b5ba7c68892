#include "services/AnalyticsManager.h"

#include <exception>

#include "core/GameBase.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

void AnalyticsManager::OnCreate() {
    Instance = this;
}

bool AnalyticsManager::isMobile() {
    return eng::Platform::IsMobile();
}

void AnalyticsManager::Send(const char* label, const std::string& eventName, const Parameters& parameters) {
    try {
        AnalyticsService::LogEvent(eventName, parameters);
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("ERROR while ") + label + ": " + e.what());
    } catch (...) {
        eng::Log::Error(std::string("ERROR while ") + label + ": unknown error");
    }
}

void AnalyticsManager::LogLevelEvent(const std::string& eventName, int levelId, const std::string& mapName) {
    if (!isMobile()) return;
    Send("LogEventLevel", eventName,
         {{kParameterLevelName, levelId},
          {kParameterLevel, mapName},
          {"level_by_index", "level-" + std::to_string(levelId) + "_" + mapName}});
}

void AnalyticsManager::LogEventLevelStarted(int levelId, const std::string& mapName) {
    LogLevelEvent("level_started", levelId, mapName);
}

void AnalyticsManager::LogEventLevelCompleted(int levelId, const std::string& mapName) {
    LogLevelEvent("level_completed", levelId, mapName);
}

void AnalyticsManager::LogEventLevelFailed(int levelId, const std::string& mapName) {
    LogLevelEvent("level_failed", levelId, mapName);
}

void AnalyticsManager::LogEventLevelSkipped(int levelId, const std::string& mapName) {
    LogLevelEvent("level_skipped", levelId, mapName);
}

void AnalyticsManager::LogEventOnClickx5Reward() {
    if (!isMobile()) return;
    Send("LogEventOnClickx5Reward", "on_click_x5_reward", {});
}

void AnalyticsManager::LogEventOnFirstStartLevel1() {
    if (!isMobile() || GameBase::FirstOpenLevel1()) return;
    GameBase::SetFirstOpenLevel1(true);
    Send("LogEventOnFirstStartLevel1", "first_start_level_1_funnel", {});
}

void AnalyticsManager::LogEventOnFirstStartLevel5() {
    if (!isMobile() || GameBase::FirstOpenLevel5()) return;
    GameBase::SetFirstOpenLevel5(true);
    Send("LogEventOnFirstStartLevel5", "first_start_level_5_funnel", {});
}

void AnalyticsManager::LogEventOpenSkinShop() {
    if (!isMobile()) return;
    Send("LogEventOpenSkinShop", "on_open_skin_shop", {});
}

void AnalyticsManager::LogEventOnClickBuySkin(int skinIndex) {
    if (!isMobile()) return;
    Send("LogEventOnClickBuySkin", "buySkin", {{"buySkin", "buy-skin-" + std::to_string(skinIndex)}});
}

void AnalyticsManager::LogEventOnClickBuySkinCar(int skinIndex) {
    if (!isMobile()) return;
    Send("LogEventOnClickBuySkinCar", "buyCarSkin",
         {{"buyCarSkin", "buy-car-skin-" + std::to_string(skinIndex)}});
}

void AnalyticsManager::LogEventOnOpenDailyReward() {
    if (!isMobile()) return;
    Send("LogEventOnOpenDailyReward", "on_open_daily_reward", {});
}

void AnalyticsManager::LogEventOnDailyRewardDay() {
    if (!isMobile()) return;
    Send("LogEventOnDailyRewardDay", "on_new_daily_reward_day", {});
}

void AnalyticsManager::LogEventOnClickX5DailyReward(int dayIndex) {
    if (!isMobile()) return;
    Send("LogEventOnClickX5DailyReward", "on_click_x5_daily_reward", {{"claim-reward-day-", dayIndex}});
}

void AnalyticsManager::LogEventOnClickClaimDailyReward(int dayIndex) {
    if (!isMobile()) return;
    Send("LogEventOnClickClaimDailyReward", "on_click_claim_daily_reward", {{"claim-reward-day-", dayIndex}});
}

void AnalyticsManager::LogEventOnGiftCodeSuccess() {
    if (!isMobile()) return;
    Send("LogEventOnGiftCodeSuccess", "on_gift_code_success", {});
}

void AnalyticsManager::LogEventVideoRewardFromIAPShop() {
    if (!isMobile()) return;
    Send("LogEventVideoRewardFromIAPShop", "on_event_video_reward_from_IAP_shop", {});
}

void AnalyticsManager::LogEventCityBuildSuccess(int zoneIndex, int buildIndex, int levelIndex) {
    if (!isMobile()) return;
    Send("LogEventBuildCity", "on_city_build_success",
         {{"city_build_success", "zone-" + std::to_string(zoneIndex) + "_building-" + std::to_string(buildIndex) +
                                     "_level-" + std::to_string(levelIndex)}});
}

void AnalyticsManager::LogEventOnPassTutorialInCity() {
    eng::Log::Info("LogEventOnPassTutorialInCity");
    if (!isMobile()) return;
    Send("LogEventOnPassTutorialInCity", "on_pass_tutorial_in_city_funnel", {});
}

void AnalyticsManager::LogEventOnFirstBuildNotByTutInCity() {
    eng::Log::Info("LogEventOnFirstBuildNotByTutInCity");
    if (!isMobile()) return;
    Send("LogEventOnFirstBuildNotByTutInCity", "on_first_build_not_by_tut_in_city_funnel", {});
}
