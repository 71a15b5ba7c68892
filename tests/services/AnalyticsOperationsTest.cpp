// Every analytics event operation: its event name, its parameters in order with their types, sent
// only on a phone, and a failure of the service logged under the operation's label and swallowed.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/GameBase.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "services/AnalyticsManager.h"
#include "services/AnalyticsService.h"
#include "tests/support/FreshState.h"

namespace {

using Kind = eng::Platform::Kind;
using Params = std::vector<AnalyticsParameter>;

// Each row pairs one call with the single event it must record. The phone, desktop and
// failing-service tests all loop over the same rows, so an operation added to the table is covered
// in all three situations.
struct Operation {
    const char* label;  // as in the error line; null: the operation logs nothing on failure
    // Held as a function so that building the table runs nothing; each test first sets the
    // platform and the fault, then calls it.
    std::function<void()> call;
    AnalyticsEvent sent;
};

// Returns a new table by value on each call. The loops iterate over that temporary directly, which
// is valid because a range-for keeps it alive until the loop ends.
std::vector<Operation> AllOperations() {
    using M = AnalyticsManager;
    // Shared by the four level operations, which differ only in event name. For level 12 and text
    // "X" the first value stays a number, the second stays text, and the third joins both into
    // "level-12_X". The order counts, because the events are compared as whole values.
    const Params level12 = {{"level_name", 12}, {"level", "X"}, {"level_by_index", "level-12_X"}};
    return {
        {"LogEventLevel", [] { M::LogEventLevelStarted(12, "X"); }, {"level_started", level12}},
        {"LogEventLevel", [] { M::LogEventLevelSkipped(12, "X"); }, {"level_skipped", level12}},
        {"LogEventLevel", [] { M::LogEventLevelCompleted(12, "X"); }, {"level_completed", level12}},
        {"LogEventLevel", [] { M::LogEventLevelFailed(12, "X"); }, {"level_failed", level12}},
        {"LogEventOpenSkinShop", [] { M::LogEventOpenSkinShop(); }, {"on_open_skin_shop", {}}},
        {"LogEventOnClickBuySkin",
         [] { M::LogEventOnClickBuySkin(7); },
         {"buySkin", {{"buySkin", "buy-skin-7"}}}},
        {"LogEventOnClickBuyCarSkin",
         [] { M::LogEventOnClickBuySkinCar(3); },
         {"buyCarSkin", {{"buyCarSkin", "buy-car-skin-3"}}}},
        {"LogEventOnOpenDailyReward", [] { M::LogEventOnOpenDailyReward(); }, {"on_open_daily_reward", {}}},
        {"LogEventOnDailyRewardDay", [] { M::LogEventOnDailyRewardDay(); }, {"on_new_daily_reward_day", {}}},
        {"LogEventOnClickX5DailyReward",
         [] { M::LogEventOnClickX5DailyReward(4); },
         {"on_click_x5_daily_reward", {{"claim-reward-day-", 4}}}},
        {"LogEventOnGiftCodeSuccess", [] { M::LogEventOnGiftCodeSuccess(); }, {"on_gift_code_success", {}}},
        {"LogEventVideoRewardFromIAPShop",
         [] { M::LogEventVideoRewardFromIAPShop(); },
         {"on_event_video_reward_from_IAP_shop", {}}},
        {"LogEventOnClickx5Reward", [] { M::LogEventOnClickx5Reward(); }, {"on_click_x5_reward", {}}},
        {"LogEventBuildCity",
         [] { M::LogEventCityBuildSuccess(0, 3, 2); },
         {"on_city_build_success", {{"city_build_success", "zone-0_building-3_level-2"}}}},
        {"LogEventOnPassTutorialInCity",
         [] { M::LogEventOnPassTutorialInCity(); },
         {"on_pass_tutorial_in_city_funnel", {}}},
        {"LogEventOnFirstBuildNotByTutInCity",
         [] { M::LogEventOnFirstBuildNotByTutInCity(); },
         {"on_first_build_not_by_tut_in_city_funnel", {}}},
        {nullptr, [] { M::LogEventInit(); }, {AnalyticsManager::kEventLogin, {}}},
        {"LogEventOnClick1kMoneyBtn",
         [] { M::LogEventOnClick1kMoneyBtn(); },
         {"on_click_button_adding_1k_money", {}}},
        {"LogEventOnClickBuyHat", [] { M::LogEventOnClickBuyHat(5); }, {"buyHat", {{"buyHat", "buy-hat-5"}}}},
        {"LogEventOnClickBuyPet", [] { M::LogEventOnClickBuyPet(6); }, {"buyPet", {{"buyPet", "buy-pet-6"}}}},
        {"LogEventOnClickRandomTrail",
         [] { M::LogEventOnClickRandomTrail(); },
         {"on_click_random_trail", {}}},
        {"LogEventOnSkipReward", [] { M::LogEventOnSkipReward(); }, {"on_skip_reward", {}}},
        {"LogEventOnClickClaimDailyReward",
         [] { M::LogEventOnClickClaimDailyReward(2); },
         {"on_click_claim_daily_reward", {{"claim-reward-day-", 2}}}},
        {"LogEventOnShowAdInter", [] { M::LogEventOnShowAdInter(); }, {"on_show_ad_inter", {}}},
        {"LogEventOnClickOpenShop", [] { M::LogEventOnClickOpenShop(); }, {"open_shop_skin", {}}},
        {"LogEventOnClickOpenCastle", [] { M::LogEventOnClickOpenCastle(); }, {"open_castle", {}}},
        {"LogEventOnBuildingCastle",
         [] { M::LogEventOnBuildingCastle(2, 9); },
         {"buildingCastle", {{"buildingCastle", "build-2_9"}}}},
        {"LogEventOnFirstStartLevel1",
         [] { M::LogEventOnFirstStartLevel1(); },
         {"first_start_level_1_funnel", {}}},
        {"LogEventOnFirstStartLevel5",
         [] { M::LogEventOnFirstStartLevel5(); },
         {"first_start_level_5_funnel", {}}},
    };
}

// The platform kind, the fault and the recorded events are set through static calls, so they
// outlive the test object. The fixture therefore resets them around every test.
class AnalyticsOperationsTest : public ::testing::Test {
protected:
    // Starts with no recorded events and a fresh store; a first-start flag left in the store would
    // keep a funnel event from being sent.
    void SetUp() override {
        testsupport::ResetStoreAndCaches();
        AnalyticsService::Reset();
    }
    void TearDown() override {
        // The fault and the phone platform must not reach the next test in this process: its sends
        // would throw, or would happen where none is expected.
        AnalyticsService::SetFaultForTesting(nullptr);
        eng::Platform::SetKind(Kind::Desktop);
        AnalyticsService::Reset();
        testsupport::ResetStoreAndCaches();
    }
    // Returns the error lines logged since the last call and drops lines of other levels. Draining
    // also empties the log, which lets the loops expect exactly one new line, or none, for each
    // operation.
    static std::vector<std::string> ErrorLines() {
        std::vector<std::string> out;
        for (const eng::LogLine& l : eng::Log::Drain())
            if (l.level == eng::LogLevel::Error) out.push_back(l.text);
        return out;
    }
};

TEST_F(AnalyticsOperationsTest, OnAPhoneEachOperationSendsItsEventWithOrderedTypedParameters) {
    // Both phone kinds run the full table, so an operation that sends on only one of them fails
    // here.
    for (Kind kind : {Kind::Android, Kind::IOS}) {
        eng::Platform::SetKind(kind);
        for (const Operation& op : AllOperations()) {
            SCOPED_TRACE(op.sent.name);
            testsupport::ResetStoreAndCaches();  // the first-start funnels send once per device
            AnalyticsService::Reset();
            op.call();
            // Comparing the whole list checks several things at once: exactly one event was sent,
            // its name matches, and its parameters have the expected order, types and values.
            EXPECT_EQ(AnalyticsService::Recorded(), std::vector<AnalyticsEvent>{op.sent});
            EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
        }
    }
}

TEST_F(AnalyticsOperationsTest, OnADesktopNothingIsSentAndTheFunnelFlagsStayClear) {
    // There is no reset between the operations here: nothing may be recorded at all, so one check
    // after the loop covers every row.
    eng::Platform::SetKind(Kind::Desktop);
    for (const Operation& op : AllOperations())
        op.call();
    EXPECT_TRUE(AnalyticsService::Recorded().empty());
    // The first-start operations have to look at the platform before they set their flag. A flag
    // set here would mark a funnel event as sent although nothing had left the device.
    EXPECT_FALSE(GameBase::FirstOpenLevel1());
    EXPECT_FALSE(GameBase::FirstOpenLevel5());
}

TEST_F(AnalyticsOperationsTest, AFailingServiceIsLoggedUnderTheOperationsLabelAndSwallowed) {
    eng::Platform::SetKind(Kind::Android);
    // Every send now throws a standard exception, whose type and message both have to show up in
    // the logged line.
    AnalyticsService::SetFaultForTesting([](const std::string&) { throw std::runtime_error("disk full"); });
    for (const Operation& op : AllOperations()) {
        SCOPED_TRACE(op.sent.name);
        testsupport::ResetStoreAndCaches();
        EXPECT_NO_THROW(op.call());
        // For the row labelled "LogEventBuildCity" the line must read "ERROR while
        // LogEventBuildCity: std::runtime_error: disk full". The login row has a null label, which
        // must not be appended to a string, so it takes the other branch.
        if (op.label)
            EXPECT_EQ(ErrorLines(), std::vector<std::string>{std::string("ERROR while ") + op.label +
                                                             ": std::runtime_error: disk full"});
        else
            EXPECT_EQ(ErrorLines(), std::vector<std::string>{}) << "the login operation logs nothing";
    }
    // An int is not a std::exception and carries no message, so catching only standard exceptions
    // would let it escape into the game. The log line then says "unknown exception" instead of a
    // type and text.
    AnalyticsService::SetFaultForTesting([](const std::string&) { throw 7; });
    AnalyticsManager::LogEventOnGiftCodeSuccess();
    EXPECT_EQ(ErrorLines(),
              std::vector<std::string>{"ERROR while LogEventOnGiftCodeSuccess: unknown exception"});
}

// The flag is set before sending: a second start never sends again, not even after a failure.
TEST_F(AnalyticsOperationsTest, FirstStartFunnelsSendOncePerDeviceEvenWhenSendingFailed) {
    eng::Platform::SetKind(Kind::Android);
    AnalyticsService::SetFaultForTesting([](const std::string&) { throw std::runtime_error("offline"); });
    // This send fails, yet the flag checked on the next line is already set.
    AnalyticsManager::LogEventOnFirstStartLevel1();
    EXPECT_TRUE(GameBase::FirstOpenLevel1());
    AnalyticsService::SetFaultForTesting(nullptr);
    // The service works again, but the level 1 flag blocks this call. Of the two level 5 calls
    // below only the first sends, so one event is recorded out of four calls.
    AnalyticsManager::LogEventOnFirstStartLevel1();
    AnalyticsManager::LogEventOnFirstStartLevel5();
    AnalyticsManager::LogEventOnFirstStartLevel5();
    // A fatal check, because the next line reads element 0.
    ASSERT_EQ(AnalyticsService::Recorded().size(), 1u);
    EXPECT_EQ(AnalyticsService::Recorded()[0].name, "first_start_level_5_funnel");
    EXPECT_TRUE(GameBase::FirstOpenLevel5());
}

}  // namespace
