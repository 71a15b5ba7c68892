// Come-back reminders over our local-notification layer: the sixty channels and their schedule,
// renewal on every focus gain, delivery and expiry as the device clock passes, and the schedule
// kept in the data folder across runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Clock.h"
#include "engine/platform/LocalNotificationManager.h"
#include "engine/prefs/Prefs.h"
#include "services/NotificationConsole.h"
#include "tests/support/FreshState.h"
#include "tests/support/HeadlessRun.h"

using eng::Clock;
using eng::LocalNotificationManager;

namespace {

// Runs the reminder console and the notification manager in a world that the tests tick by hand,
// under a clock they set, so each delivery time can be compared to the second. Start puts both
// components on one object and the console fills the manager's pending list, which the tests read
// back as offsets from a visit. A test moves the clock first and then ticks or sends focus,
// because due reminders and new schedules are worked out from the time at that moment. The last
// test checks the same behaviour through a headless run of the game and its dumps.
constexpr float kFrame = 1.0f / 60.0f;

// A text that does not parse fails the test but does not stop it. ASSERT_TRUE cannot be used here
// because the function returns a value.
Clock::DateTime At(const std::string& iso) {
    Clock::DateTime t;
    EXPECT_TRUE(Clock::Parse(iso, t)) << iso;
    return t;
}

// Epoch seconds turn a span across the end of a month or year into a plain subtraction.
long long SecondsOf(const Clock::DateTime& t) {
    return Clock::ToEpochSeconds(t);
}

class NotificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetStoreAndCaches();
        // Set before a world exists, since Start schedules from this moment. Tests that expect
        // offsets from 10:30:15 rely on it.
        Clock::SetOverride(At("2026-12-26T10:30:15"));
    }
    void TearDown() override {
        Clock::ClearOverride();
        eng::Prefs::Close();
    }

    // A fresh world with the reminders object; the first frames run its start-up.
    void Start(bool isDebug = false, int day = 1, int minute = 1) {
        world = std::make_unique<eng::World>();
        eng::GameObject* o = eng::GameObject::Create("NotificationServices");
        manager = o->AddComponent<LocalNotificationManager>();
        console = o->AddComponent<NotificationConsole>();
        console->title = "Come back";
        console->message = "The crew waits";
        // The fields are filled after AddComponent but before Tick(2), because the console reads
        // them when it schedules in those first frames.
        console->manager = manager;
        console->isDebug = isDebug;
        console->day = day;
        console->minute = minute;
        Tick(2);
    }
    void Tick(int frames) {
        for (int i = 0; i < frames; ++i)
            world->Tick(kFrame);
    }
    // Seconds from `from` to each pending reminder, in order of the channels.
    std::vector<long long> OffsetsFrom(const Clock::DateTime& from) const {
        // With `from` at 10:30:15 on 26 December, a reminder due at 10:30:15 on the 27th gives
        // 86400.
        std::vector<long long> out;
        for (const auto& n : manager->Pending())
            out.push_back(SecondsOf(n.deliveryTime) - SecondsOf(from));
        return out;
    }

    std::unique_ptr<eng::World> world;
    // Both pointers belong to an object of `world`, so they must not be used after world.reset()
    // until Start sets them again.
    LocalNotificationManager* manager = nullptr;
    NotificationConsole* console = nullptr;
};

// The offsets expected of a full set. Counting starts at 1 because the first reminder lies one
// period after the visit, not at it: Steps(86400) runs from 86400 to 5184000.
std::vector<long long> Steps(long long period) {
    std::vector<long long> out;
    for (int i = 1; i <= 60; ++i)
        out.push_back(period * i);
    return out;
}

TEST_F(NotificationTest, StartUpOpensSixtyChannelsAndSchedulesOneReminderAPeriodApart) {
    Start();
    ASSERT_TRUE(manager->Initialized());
    const auto& channels = manager->Channels();
    ASSERT_EQ(channels.size(), 60u);
    // The first and the last channel stand for the row, which also shows that numbering starts at
    // 0.
    for (int i : {0, 59}) {
        const auto& c = channels[i];
        EXPECT_EQ(c.Id, "notification_chanel" + std::to_string(i));
        EXPECT_EQ(c.Name, "Notification Channel " + std::to_string(i));
        EXPECT_EQ(c.Description, "Come back to me please! " + std::to_string(i));
        EXPECT_TRUE(c.ShowsBadge);
        EXPECT_FALSE(c.ShowLights);
        EXPECT_TRUE(c.Vibrates);
        EXPECT_FALSE(c.HighPriority);
        EXPECT_EQ(static_cast<int>(c.Style), 4);
        EXPECT_EQ(static_cast<int>(c.Privacy), 1);
        EXPECT_TRUE(c.VibrationPattern.empty());
    }

    const Clock::DateTime now = At("2026-12-26T10:30:15");
    ASSERT_EQ(manager->Pending().size(), 60u);
    EXPECT_EQ(OffsetsFrom(now), Steps(86400)) << "the 60th lies 60 days after the visit";
    for (int i = 0; i < 60; ++i) {
        const auto& n = manager->Pending()[i];
        EXPECT_EQ(n.group, "notification_chanel" + std::to_string(i));
        EXPECT_EQ(n.title, "Come back");
        EXPECT_EQ(n.body, "The crew waits");
        EXPECT_EQ(n.smallIcon, "icon_0");
        EXPECT_EQ(n.largeIcon, "icon_1");
        EXPECT_FALSE(n.badgeNumber.has_value());
        EXPECT_FALSE(n.reschedule);
        // The console keeps its own list of times, which must agree with the manager's at the same
        // channel index.
        EXPECT_EQ(console->_dateTimes[i], n.deliveryTime);
    }
    // Five days reach 31 December, 31 more reach 31 January, and the remaining 24 end on 24
    // February.
    EXPECT_EQ(Clock::Format(manager->Pending()[59].deliveryTime), "2027-02-24T10:30:15");
}

TEST_F(NotificationTest, PeriodsInDaysOrDebugMinutesAndAPeriodBelowOneCountsAsOne) {
    // Only one of the two numbers counts in each mode. {true, 7, 5} gives 5 * 60 = 300 and ignores
    // the day; {false, 0, 1} raises day 0 to 1, giving 86400 and the logged error.
    struct Case {
        bool isDebug;
        int day, minute;
        long long period;
        bool error;
    } cases[] = {
        {false, 1, 1, 86400, false}, {false, 3, 1, 3 * 86400, false}, {true, 1, 1, 60, false},
        {true, 7, 5, 300, false},    {false, 0, 1, 86400, true},      {true, 1, -2, 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.isDebug) + " day " + std::to_string(c.day) + " minute " +
                     std::to_string(c.minute));
        // Without this, the error logged by an earlier case would still be found in a later one
        // that expects none.
        eng::Log::ClearCapture();
        Start(c.isDebug, c.day, c.minute);
        EXPECT_EQ(OffsetsFrom(At("2026-12-26T10:30:15")), Steps(c.period));
        EXPECT_EQ(eng::Log::Contains("is below 1"), c.error);
        // Start builds the new world before its assignment destroys the old one, so the old one is
        // dropped here to keep two from existing together.
        world.reset();
    }
}

TEST_F(NotificationTest, EveryFocusGainReplacesTheWholeSetFromTheCurrentTime) {
    Start();
    // All three visits come before the first reminder falls due on the 27th, so a changed set can
    // only come from the renewal.
    for (const char* visit : {"2026-12-26T13:00:00", "2026-12-26T18:45:30", "2026-12-26T23:59:59"}) {
        world->SendFocus(false);
        Clock::SetOverride(At(visit));
        world->SendFocus(true);
        Tick(1);
        ASSERT_EQ(manager->Pending().size(), 60u) << "reminders never stack";
        EXPECT_EQ(OffsetsFrom(At(visit)), Steps(86400)) << visit;
    }
    world->SendFocus(false);
    Clock::SetOverride(At("2026-12-31T08:00:00"));
    Tick(3);
    // Four reminders, those of 27 to 30 December at 23:59:59, are already past, yet they stay
    // pending while focus is off.
    EXPECT_EQ(manager->Pending().size(), 60u) << "losing focus changes nothing";
    EXPECT_EQ(OffsetsFrom(At("2026-12-26T23:59:59")), Steps(86400));
}

TEST_F(NotificationTest, DueRemindersAreDeliveredInFocusAndExpiredWhenTheyCameWhileAway) {
    Start();
    std::vector<int> delivered, expired;
    manager->NotificationDelivered.AddListener(
        [&](const eng::LocalNotification& n) { delivered.push_back(n.id); });
    manager->NotificationExpired.AddListener(
        [&](const eng::LocalNotification& n) { expired.push_back(n.id); });
    const int first = manager->Pending()[0].id;

    // In focus: the clock passes the first reminder.
    Clock::SetOverride(At("2026-12-27T10:30:16"));
    // Moving the clock delivers nothing by itself; the manager notices a due reminder during a
    // frame.
    Tick(1);
    EXPECT_EQ(delivered, std::vector<int>{first});
    EXPECT_TRUE(expired.empty());
    EXPECT_EQ(manager->Pending().size(), 59u);
    ASSERT_EQ(manager->Displayed().size(), 1u);

    // Away for three days: what came due then is reported as expired on return, before the set is
    // replaced; nothing is delivered while away.
    world->SendFocus(false);
    Clock::SetOverride(At("2026-12-30T11:00:00"));
    Tick(5);
    EXPECT_EQ(delivered.size(), 1u);
    world->SendFocus(true);
    Tick(1);
    // They were due on 28, 29 and 30 December at 10:30:15, the last just 29 minutes 45 seconds
    // before the return.
    EXPECT_EQ(expired.size(), 3u) << "days 2, 3 and 4 came while the app was away";
    EXPECT_TRUE(manager->Displayed().empty()) << "the focus gain dismisses what is displayed";
    EXPECT_EQ(OffsetsFrom(At("2026-12-30T11:00:00")), Steps(86400));
}

TEST_F(NotificationTest, AnEmptyChannelIdGroupsUnderTheFallbackAndABadgeIsSetOnlyWhenGiven) {
    Start();
    const auto a =
        console->SendNotification("t", "b", At("2027-01-01T00:00:00"), std::nullopt, false, "", "s", "l");
    const auto b = console->SendNotification("t", "b", At("2027-01-01T00:00:00"), 3, true, "x", "s", "l");
    ASSERT_TRUE(a && b);
    // Returns a copy, so the result stays valid after the pending list changes. An unknown id
    // gives a default notification.
    const auto find = [&](int id) {
        for (const auto& n : manager->Pending())
            if (n.id == id) return n;
        return eng::LocalNotification{};
    };
    EXPECT_EQ(find(*a).group, "notification_chanel");
    EXPECT_FALSE(find(*a).badgeNumber.has_value());
    EXPECT_EQ(find(*b).group, "x");
    EXPECT_EQ(find(*b).badgeNumber, 3);
    EXPECT_TRUE(find(*b).reschedule);
    // Cancelling works by id and by notification. The two extra reminders made 62, so removing
    // both leaves the console's own 60.
    console->CancelPendingNotificationItem(*a);
    console->CancelPendingNotificationItem(find(*b));
    EXPECT_EQ(manager->Pending().size(), 60u);

    // A manager that gives no notification object (not initialised) gives no id.
    LocalNotificationManager bare;
    console->manager = &bare;
    EXPECT_FALSE(
        console->SendNotification("t", "b", At("2027-01-01T00:00:00"), std::nullopt, false, "c", "s", "l"));
}

TEST_F(NotificationTest, TheScheduleIsKeptInTheDataFolderAndADamagedFileIsMovedAside) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "pinheist-notifications";
    // A schedule left by an earlier run would otherwise be loaded by Start.
    fs::remove_all(dir);
    ASSERT_TRUE(eng::Prefs::Open(dir.string()));
    Start();
    Tick(1);
    world.reset();
    ASSERT_TRUE(fs::exists(dir / "notifications.json"));

    // The next run finds the schedule: two reminders came due while the game was closed.
    Clock::SetOverride(At("2026-12-28T12:00:00"));
    world = std::make_unique<eng::World>();
    // No console is added this time, so nothing renews the set and the pending list shows just
    // what was read from the file.
    auto* m = eng::GameObject::Create("M")->AddComponent<LocalNotificationManager>();
    std::vector<int> expired;
    // The listener must be in place before Initialize, which reports the expired reminders while
    // it loads.
    m->NotificationExpired.AddListener([&](const eng::LocalNotification& n) { expired.push_back(n.id); });
    m->Initialize({});
    // Ids 1 and 2 were due on 27 and 28 December at 10:30:15, both before noon on the 28th, which
    // leaves 58 of 60.
    EXPECT_EQ(expired, (std::vector<int>{1, 2}));
    EXPECT_EQ(m->Pending().size(), 58u);
    EXPECT_GT(m->CreateNotification()->id, 60) << "ids are not given twice";
    world.reset();

    // The text breaks off inside the first entry, so it is not valid JSON. The temporary stream
    // closes at the end of the statement, which puts the text on disk before the next manager
    // reads it.
    std::ofstream(dir / "notifications.json", std::ios::trunc)
        << "{\"version\": 1, \"nextId\": 5, \"pending\": [{\"id\"";
    eng::Log::ClearCapture();
    world = std::make_unique<eng::World>();
    m = eng::GameObject::Create("M")->AddComponent<LocalNotificationManager>();
    m->Initialize({});
    EXPECT_TRUE(m->Pending().empty());
    EXPECT_TRUE(eng::Log::Contains("cannot be read"));
    bool keptAside = false;
    // Only the start of the name is compared, as the ending after the dash is not fixed here.
    for (const auto& e : fs::directory_iterator(dir))
        keptAside |= e.path().filename().string().starts_with("notifications.json.damaged-");
    EXPECT_TRUE(keptAside) << "the damaged schedule is kept beside the fresh one";
    world.reset();
    fs::remove_all(dir);
}

TEST(NotificationRunnerTest, TheDumpShowsTheScheduleAndFocusOffOnRenewsIt) {
    const std::string script =
        "date 2026-12-26T09:00:00\n"
        "wait 3\n"
        "dump\n"
        "focus off\n"
        "date 2026-12-29T20:15:00\n"
        "wait 1\n"
        "focus on\n"
        "wait 0.5\n"
        "dump\n";
    const auto run = testsupport::RunHeadless(
        std::filesystem::temp_directory_path() / "pinheist-notification-runner", script);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 2u);
    // Each expected time is 18 characters long and lacks the last digit of the seconds, so
    // 09:00:00 to 09:00:09 all match.
    for (auto [dump, first, last] : {std::tuple{0, "2026-12-27T09:00:0", "2027-02-24T09:00:0"},
                                     std::tuple{1, "2026-12-30T20:15:0", "2027-02-27T20:15:0"}}) {
        const auto& n = run.dumps[dump]["notifications"];
        ASSERT_EQ(n["pending"].size(), 60u) << n;
        EXPECT_EQ(n["channels"].size(), 60u);
        // The clock runs on during the waits: compare to the minute and the ten seconds.
        EXPECT_EQ(n["pending"][0]["deliveryTime"].get<std::string>().substr(0, 18), first);
        EXPECT_EQ(n["pending"][59]["deliveryTime"].get<std::string>().substr(0, 18), last);
    }
    // The reminders of 27, 28 and 29 December at 09:00 passed before focus came back on the 29th
    // at 20:15.
    EXPECT_EQ(run.dumps[1]["notifications"]["expired"].size(), 3u);

    const auto bad = testsupport::RunHeadless(
        std::filesystem::temp_directory_path() / "pinheist-notification-runner", "focus maybe\n");
    // A script error must end with its own exit code and name the faulty command, not be skipped.
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.errors.find("'focus' needs 'on' or 'off'"), std::string::npos) << bad.errors;
}

}  // namespace
