/*
 * Turns game happenings into named analytics events and passes them to AnalyticsService. An event
 * method first returns unless the game runs on a phone, then calls Send with a log label, the
 * event name and, where the event has parameters, a function that builds them. Send catches what
 * building or logging throws, so the game code that reported the event carries on. The two
 * first-start events also keep a flag in GameBase that stops repeats.
 */
#include "services/AnalyticsManager.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "core/GameBase.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

// A manager created later replaces the earlier one here. The event methods are static and do not
// read Instance.
void AnalyticsManager::OnCreate() {
    Instance = this;
}

bool AnalyticsManager::isMobile() {
    return eng::Platform::IsMobile();
}

namespace {

// "<type>: <message>", the type demangled ("std::runtime_error: disk full").
std::string ExceptionText(const std::exception& e) {
    // typeid on a reference to a polymorphic type yields the thrown object's own class, so a
    // derived exception is named as itself even though it was caught as std::exception.
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    std::string type = status == 0 && name ? name : typeid(e).name();
    // The demangler allocates its result with malloc, so it is released with free, and only after
    // the text was copied into type. On failure name is null, which free accepts, and type holds
    // the mangled name.
    std::free(name);
    return type + ": " + e.what();
}

}  // namespace

// Parameters arrive as a function rather than a finished list so that building them happens inside
// the try. The function runs before Send returns, which is why callers may capture their arguments
// by reference.
void AnalyticsManager::Send(const char* label, const std::string& eventName,
                            const std::function<Parameters()>& build) {
    try {
        AnalyticsService::LogEvent(eventName, build ? build() : Parameters{});
    } catch (const std::exception& e) {
        // A null label must be tested before the text is joined, since appending a null char
        // pointer to a string is undefined.
        if (label) eng::Log::Error(std::string("ERROR while ") + label + ": " + ExceptionText(e));
    } catch (...) {
        // Something thrown that is not a std::exception has no message to read, so a fixed text
        // stands in.
        if (label) eng::Log::Error(std::string("ERROR while ") + label + ": unknown exception");
    }
}

// The nullptr becomes an empty std::function, which the other overload turns into an empty
// parameter list.
void AnalyticsManager::Send(const char* label, const std::string& eventName) {
    Send(label, eventName, nullptr);
}

// Shared by the four level events, which differ only in name. Level 7 on map "Desert" sends
// level_name 7 as an integer, level "Desert" and level_by_index "level-7_Desert".
void AnalyticsManager::LogLevelEvent(const std::string& eventName, int levelId, const std::string& mapName) {
    if (!isMobile()) return;
    // Parameter order is part of the event: level name, level, "level_by_index".
    Send("LogEventLevel", eventName, [&] {
        return Parameters{{kParameterLevelName, levelId},
                          {kParameterLevel, mapName},
                          {"level_by_index", "level-" + std::to_string(levelId) + "_" + mapName}};
    });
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
    Send("LogEventOnClickx5Reward", "on_click_x5_reward");
}

// Off a phone this returns before touching the flag, so such a run does not use up the event.
// Because the flag is set ahead of Send, a failed send is not tried again on a later call.
void AnalyticsManager::LogEventOnFirstStartLevel1() {
    if (!isMobile() || GameBase::FirstOpenLevel1()) return;
    GameBase::SetFirstOpenLevel1(true);
    Send("LogEventOnFirstStartLevel1", "first_start_level_1_funnel");
}

// Uses its own flag, so it does not depend on whether the level 1 event was sent.
void AnalyticsManager::LogEventOnFirstStartLevel5() {
    if (!isMobile() || GameBase::FirstOpenLevel5()) return;
    GameBase::SetFirstOpenLevel5(true);
    Send("LogEventOnFirstStartLevel5", "first_start_level_5_funnel");
}

void AnalyticsManager::LogEventOpenSkinShop() {
    if (!isMobile()) return;
    Send("LogEventOpenSkinShop", "on_open_skin_shop");
}

// The event and its single parameter share a name; index 3 gives the value "buy-skin-3".
void AnalyticsManager::LogEventOnClickBuySkin(int skinIndex) {
    if (!isMobile()) return;
    Send("LogEventOnClickBuySkin", "buySkin", [&] {
        return Parameters{{"buySkin", "buy-skin-" + std::to_string(skinIndex)}};
    });
}

// A failure is logged under "LogEventOnClickBuyCarSkin", which is the text to search for in a log.
void AnalyticsManager::LogEventOnClickBuySkinCar(int skinIndex) {
    if (!isMobile()) return;
    Send("LogEventOnClickBuyCarSkin", "buyCarSkin", [&] {
        return Parameters{{"buyCarSkin", "buy-car-skin-" + std::to_string(skinIndex)}};
    });
}

void AnalyticsManager::LogEventOnOpenDailyReward() {
    if (!isMobile()) return;
    Send("LogEventOnOpenDailyReward", "on_open_daily_reward");
}

void AnalyticsManager::LogEventOnDailyRewardDay() {
    if (!isMobile()) return;
    Send("LogEventOnDailyRewardDay", "on_new_daily_reward_day");
}

// The day is not joined to the parameter name: index 2 sends the name "claim-reward-day-"
// unchanged with the integer 2 as its value.
void AnalyticsManager::LogEventOnClickX5DailyReward(int dayIndex) {
    if (!isMobile()) return;
    Send("LogEventOnClickX5DailyReward", "on_click_x5_daily_reward", [&] {
        return Parameters{{"claim-reward-day-", dayIndex}};
    });
}

// Carries the same parameter as the x5 claim, so only the event name tells the two apart.
void AnalyticsManager::LogEventOnClickClaimDailyReward(int dayIndex) {
    if (!isMobile()) return;
    Send("LogEventOnClickClaimDailyReward", "on_click_claim_daily_reward", [&] {
        return Parameters{{"claim-reward-day-", dayIndex}};
    });
}

void AnalyticsManager::LogEventOnGiftCodeSuccess() {
    if (!isMobile()) return;
    Send("LogEventOnGiftCodeSuccess", "on_gift_code_success");
}

void AnalyticsManager::LogEventVideoRewardFromIAPShop() {
    if (!isMobile()) return;
    Send("LogEventVideoRewardFromIAPShop", "on_event_video_reward_from_IAP_shop");
}

// The three indices travel as one string: zone 1, building 2, level 3 becomes
// "zone-1_building-2_level-3". Failures are logged as "LogEventBuildCity".
void AnalyticsManager::LogEventCityBuildSuccess(int zoneIndex, int buildIndex, int levelIndex) {
    if (!isMobile()) return;
    Send("LogEventBuildCity", "on_city_build_success", [&] {
        return Parameters{{"city_build_success", "zone-" + std::to_string(zoneIndex) + "_building-" +
                                                     std::to_string(buildIndex) + "_level-" +
                                                     std::to_string(levelIndex)}};
    });
}

// The info line is written before the phone check, so it also appears on a desktop. No flag is
// kept here, unlike the level funnels: each call on a phone sends the event.
void AnalyticsManager::LogEventOnPassTutorialInCity() {
    eng::Log::Info("LogEventOnPassTutorialInCity");
    if (!isMobile()) return;
    Send("LogEventOnPassTutorialInCity", "on_pass_tutorial_in_city_funnel");
}

// Likewise logs on every platform and keeps no flag, so sending it once is up to the caller.
void AnalyticsManager::LogEventOnFirstBuildNotByTutInCity() {
    eng::Log::Info("LogEventOnFirstBuildNotByTutInCity");
    if (!isMobile()) return;
    Send("LogEventOnFirstBuildNotByTutInCity", "on_first_build_not_by_tut_in_city_funnel");
}

void AnalyticsManager::LogEventInit() {
    if (!isMobile()) return;
    Send(nullptr, kEventLogin);  // the one operation that logs nothing when sending fails
}

void AnalyticsManager::LogEventOnClick1kMoneyBtn() {
    if (!isMobile()) return;
    Send("LogEventOnClick1kMoneyBtn", "on_click_button_adding_1k_money");
}

void AnalyticsManager::LogEventOnClickBuyHat(int hatIndex) {
    if (!isMobile()) return;
    Send("LogEventOnClickBuyHat", "buyHat", [&] {
        return Parameters{{"buyHat", "buy-hat-" + std::to_string(hatIndex)}};
    });
}

void AnalyticsManager::LogEventOnClickBuyPet(int petIndex) {
    if (!isMobile()) return;
    Send("LogEventOnClickBuyPet", "buyPet", [&] {
        return Parameters{{"buyPet", "buy-pet-" + std::to_string(petIndex)}};
    });
}

void AnalyticsManager::LogEventOnClickRandomTrail() {
    if (!isMobile()) return;
    Send("LogEventOnClickRandomTrail", "on_click_random_trail");
}

void AnalyticsManager::LogEventOnSkipReward() {
    if (!isMobile()) return;
    Send("LogEventOnSkipReward", "on_skip_reward");
}

void AnalyticsManager::LogEventOnShowAdInter() {
    if (!isMobile()) return;
    Send("LogEventOnShowAdInter", "on_show_ad_inter");
}

// "open_shop_skin" is a separate event from the "on_open_skin_shop" sent by LogEventOpenSkinShop.
void AnalyticsManager::LogEventOnClickOpenShop() {
    if (!isMobile()) return;
    Send("LogEventOnClickOpenShop", "open_shop_skin");
}

void AnalyticsManager::LogEventOnClickOpenCastle() {
    if (!isMobile()) return;
    Send("LogEventOnClickOpenCastle", "open_castle");
}

// Both indices are written as passed, with no offset: world 2, item 5 gives "build-2_5".
void AnalyticsManager::LogEventOnBuildingCastle(int worldIndex, int itemIndex) {
    if (!isMobile()) return;
    Send("LogEventOnBuildingCastle", "buildingCastle", [&] {
        return Parameters{
            {"buildingCastle", "build-" + std::to_string(worldIndex) + "_" + std::to_string(itemIndex)}};
    });
}
