/*
 * Checks that the game's saved progress and settings go through GameBase to the right preference
 * keys and back. Two tables list each plain entry with its key, getter, setter and default, and
 * most tests loop over them to compare the accessors with the raw value in Prefs. Keys built from
 * an index, a level or a code text get their own cases. One test opens a real store on disk to
 * check that writes are committed at once. The store and the tutorial flag are static, so each
 * test resets them before and after.
 */
#include "core/GameBase.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Clock.h"
#include "engine/prefs/Prefs.h"

namespace fs = std::filesystem;
using eng::Prefs;

namespace {

// Every test starts on an empty, closed (in-memory) store and ends the same way.
class GameBaseTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // The order matters: once the store is closed, the deletion empties the in-memory one. The
    // tutorial flag is not kept in Prefs, so it needs a line of its own.
    static void Reset() {
        Prefs::Close();
        Prefs::DeleteAll();
        GameBase::IsTriggerTutorialCity = false;
    }
};

// Describes one integer entry. The tests use the key to look past the accessors at what is stored,
// and a getter must return the default while the key is absent.
struct IntEntry {
    const char* key;
    std::function<int()> get;
    std::function<void(int)> set;
    int defaultValue;
};

// The store holds booleans as integers, 1 for true and 0 for false, so the raw checks on these
// entries read an int.
struct BoolEntry {
    const char* key;
    std::function<bool()> get;
    std::function<void(bool)> set;
    bool defaultValue;
};

// Built on first use and then shared by the tests. An integer entry added to GameBase is covered
// by the default, write and commit tests only when it is listed here. The keys name data already
// saved on devices: a renamed key would make old saves read as the default.
const std::vector<IntEntry>& IntEntries() {
    static const std::vector<IntEntry> entries = {
        {"TTCS", GameBase::TotalCoins, GameBase::SetTotalCoins, 0},
        {"CULEVL", GameBase::CurrentLevel, GameBase::SetCurrentLevel, 1},
        {"CRRSKI", GameBase::SelectingSkin, GameBase::SetSelectingSkin, 1},
        {"CURRENT_CAR_SKIN", GameBase::SelectingCarSkin, GameBase::SetSelectingCarSkin, 1},
        {"CLTKY", GameBase::CollectedKey, GameBase::SetCollectedKey, 0},
        {"FIRST_OPEN_COUNT_LEVEL_WIN_TURN_ON_ADS", GameBase::FirstOpenCountLevelWinTurnOnAds,
         GameBase::SetFirstOpenCountLevelWinTurnOnAds, 2},
        {"COUNT_LEVEL_WIN_SHOW_ADS", GameBase::CountLevelWinShowAds, GameBase::SetCountLevelWinShowAds, 2},
        {"INTERSTITIAL_TIME_LEVEL_COMPLETED", GameBase::InterstitialTimeLevelCompleted,
         GameBase::SetInterstitialTimeLevelCompleted, 30},
        {"MIN_LEVEL_TO_CLEAN_BODY", GameBase::MinLevelToCleanBody, GameBase::SetMinLevelToCleanBody, 10},
        {"CURRENT_ZONE_INDEX", GameBase::CurrentZoneIndex, GameBase::SetCurrentZoneIndex, 0},
        {"CITY_FIRST_BUILD_NOT_BY_TUT", GameBase::CityFirstBuildNotByTut, GameBase::SetCityFirstBuildNotByTut,
         0},
        {"LAST_DAY_GET_FREE_SPIN", GameBase::LastDayGetFreeSpin, GameBase::SetLastDayGetFreeSpin, 0},
        {"GPFT", GameBase::GachaSpinFreeTime, GameBase::SetGachaSpinFreeTime, 0},
        {"GPVT", GameBase::GachaSpinVideoTime, GameBase::SetGachaSpinVideoTime, 0},
        {"DAILY_REWARD_CURRENT_CLAIMED_DAY", GameBase::DailyRewardCurrentClaimedDayIndex,
         GameBase::SetDailyRewardCurrentClaimedDayIndex, -1},
        {"DAILY_REWARD_LAST_DAY_CLAM", GameBase::DailyRewardLastDayClaim,
         GameBase::SetDailyRewardLastDayClaim, 0},
    };
    return entries;
}

// The defaults differ between entries, so the tests derive the value they write from this table
// instead of using one fixed value.
const std::vector<BoolEntry>& BoolEntries() {
    static const std::vector<BoolEntry> entries = {
        {"SHOW_KEY_PANEL_ON_INGAME", GameBase::ShowKeyPanelOnInGame, GameBase::SetShowKeyPanelOnInGame,
         false},
        {"STSFX", GameBase::FxSoundSetting, GameBase::SetFxSoundSetting, true},
        {"STBF", GameBase::BgSoundSetting, GameBase::SetBgSoundSetting, true},
        {"SETTING_VIBRATION", GameBase::VibrationSetting, GameBase::SetVibrationSetting, true},
        {"RAG", GameBase::RatingGame, GameBase::SetRatingGame, false},
        {"USING_SIMPLE_THEME", GameBase::UsingSimpleTheme, GameBase::SetUsingSimpleTheme, true},
        {"USING_SIMPLE_THEME_TYPE_3", GameBase::UsingSimpleThemeType3, GameBase::SetUsingSimpleThemeType3,
         false},
        {"OLADB", GameBase::UsingOnlyAdmob, GameBase::SetUsingOnlyAdmob, true},
        {"FOPLO", GameBase::FirstOpenLevel1, GameBase::SetFirstOpenLevel1, false},
        {"FOPLF", GameBase::FirstOpenLevel5, GameBase::SetFirstOpenLevel5, false},
    };
    return entries;
}

// A getter must not write its default back. The check for an empty store comes last so that it
// covers all the reads above it, including those with composed keys.
TEST_F(GameBaseTest, EmptyStoreGivesDefaultsWithoutCreatingKeys) {
    for (const auto& e : IntEntries())
        EXPECT_EQ(e.get(), e.defaultValue) << e.key;
    for (const auto& e : BoolEntries())
        EXPECT_EQ(e.get(), e.defaultValue) << e.key;
    EXPECT_EQ(GameBase::GetOwnedSkin(1), 0);
    EXPECT_FALSE(GameBase::IsThisSkinOwned(1));
    EXPECT_EQ(GameBase::GetOwnedCarSkin(1), 0);
    EXPECT_FALSE(GameBase::IsThisCarSkinOwned(1));
    EXPECT_FALSE(GameBase::IsTheKeyCollectedInThisLevel(1));
    EXPECT_FALSE(GameBase::IsThisBuildLevelUnlocked(0, 0, 0));
    EXPECT_FALSE(GameBase::IsGiftCodeUsed("ANY"));
    EXPECT_TRUE(Prefs::All().empty());
}

// The setter is checked against the raw key and the getter against the setter, so a pair that
// agrees on a wrong key still fails. The fallback 12345 would show up if the key had not been
// written.
TEST_F(GameBaseTest, SettersWriteTheirKeys) {
    for (const auto& e : IntEntries()) {
        // -7 is the default of no entry, so a getter that ignored the store would be caught.
        e.set(-7);
        EXPECT_EQ(Prefs::GetInt(e.key, 12345), -7) << e.key;
        EXPECT_EQ(e.get(), -7) << e.key;
    }
    for (const auto& e : BoolEntries()) {
        // Writes the opposite of the default for the same reason: an entry with default true must
        // store 0 and then read false.
        e.set(!e.defaultValue);
        EXPECT_EQ(Prefs::GetInt(e.key, 12345), e.defaultValue ? 0 : 1) << e.key;
        EXPECT_EQ(e.get(), !e.defaultValue) << e.key;
    }
}

// A getter must compare with 1 and not merely test for non-zero. 2 and -1 tell the two apart, and
// -1 also matters because it is a common marker for "not set".
TEST_F(GameBaseTest, BooleansAreTrueOnlyForExactlyOne) {
    struct Probe {
        const char* key;
        std::function<bool()> get;
    };
    std::vector<Probe> probes;
    // The plain entries are joined by one probe for each kind of composed key, so both groups go
    // through the same table.
    for (const auto& e : BoolEntries())
        probes.push_back({e.key, e.get});
    probes.push_back({"OWNED_SKIN5", [] { return GameBase::IsThisSkinOwned(5); }});
    probes.push_back({"OWNED_CAR_SKIN2", [] { return GameBase::IsThisCarSkinOwned(2); }});
    probes.push_back({"CLTKY_ILVL_12", [] { return GameBase::IsTheKeyCollectedInThisLevel(12); }});
    probes.push_back(
        {"UNLOCK_THIS_BUILD_LEVEL_1_3_2", [] { return GameBase::IsThisBuildLevelUnlocked(1, 3, 2); }});
    probes.push_back({"GIFT_CODE_STATUS_Free Gift", [] { return GameBase::IsGiftCodeUsed("Free Gift"); }});

    const std::pair<int, bool> table[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (const auto& p : probes) {
        for (auto [stored, expected] : table) {
            // Written directly to the store, because the setters take a bool and could not produce
            // 2 or -1.
            Prefs::SetInt(p.key, stored);
            EXPECT_EQ(p.get(), expected) << p.key << " holding " << stored;
        }
    }
}

// Composed keys must keep different items apart. Each case writes one item, checks the exact key,
// and most then check that a similar item is still unset.
TEST_F(GameBaseTest, CompositeKeys) {
    GameBase::SetOwnedSkin(7, true);
    EXPECT_EQ(Prefs::GetInt("OWNED_SKIN7", -1), 1);
    EXPECT_EQ(GameBase::GetOwnedSkin(7), 1);
    GameBase::SetOwnedSkin(7, false);
    // Taking ownership away stores 0 and keeps the key. Had the key been deleted, the fallback -1
    // would come back.
    EXPECT_EQ(Prefs::GetInt("OWNED_SKIN7", -1), 0);
    EXPECT_FALSE(GameBase::IsThisSkinOwned(7));

    GameBase::SetOwnedCarSkin(13, true);
    EXPECT_EQ(Prefs::GetInt("OWNED_CAR_SKIN13", -1), 1);
    EXPECT_FALSE(GameBase::IsThisSkinOwned(13));  // outfits and car skins do not share keys

    GameBase::CollectedTheKeyInThisLevel(12);
    EXPECT_EQ(Prefs::GetInt("CLTKY_ILVL_12", -1), 1);
    // Level 1 is a prefix of level 12, so this shows that the whole number takes part in the key.
    EXPECT_FALSE(GameBase::IsTheKeyCollectedInThisLevel(1));

    GameBase::SetUnlockThisBuildLevel(1, 10, 2);
    EXPECT_EQ(Prefs::GetInt("UNLOCK_THIS_BUILD_LEVEL_1_10_2", -1), 1);
    // Without separators, (1, 10, 2) and (11, 0, 2) would both end in 1102 and unlock each other.
    EXPECT_FALSE(GameBase::IsThisBuildLevelUnlocked(11, 0, 2));

    // Gift codes are keyed by the exact text: case and spaces matter.
    GameBase::SetGiftCodeAsUsed("Pin Heist");
    EXPECT_EQ(Prefs::GetInt("GIFT_CODE_STATUS_Pin Heist", -1), 1);
    EXPECT_TRUE(GameBase::IsGiftCodeUsed("Pin Heist"));
    EXPECT_FALSE(GameBase::IsGiftCodeUsed("PIN HEIST"));
    EXPECT_FALSE(GameBase::IsGiftCodeUsed("PinHeist"));
}

// Every change of progress must be on disk as soon as it is made: a copy of the file taken right
// after each write stands for the state left behind by a kill at that moment.
TEST_F(GameBaseTest, EveryChangeReachesTheFileAtOnce) {
    // The process id keeps test runs at the same time out of each other's folder. Anything left
    // from an earlier run with the same id is removed next.
    const fs::path root = fs::temp_directory_path() / ("pinheist-gamebase-" + std::to_string(getpid()));
    fs::remove_all(root);
    // This must succeed before anything is written, since a store that is not open lives only in
    // memory and leaves no file to copy.
    ASSERT_TRUE(Prefs::Open((root / "live").string()));

    // Pairs a write with the raw value it must leave behind, so that the loops below need not know
    // which setter was called.
    struct Change {
        const char* key;
        std::function<void()> write;
        int stored;
    };
    std::vector<Change> changes;
    // 4321 is no entry's default, and the setter is copied into the lambda together with it.
    for (const auto& e : IntEntries())
        changes.push_back({e.key, [set = e.set] { set(4321); }, 4321});
    for (const auto& e : BoolEntries())
        changes.push_back({e.key, [set = e.set, v = !e.defaultValue] { set(v); }, e.defaultValue ? 0 : 1});
    changes.push_back({"OWNED_SKIN7", [] { GameBase::SetOwnedSkin(7, true); }, 1});
    changes.push_back({"OWNED_CAR_SKIN3", [] { GameBase::SetOwnedCarSkin(3, true); }, 1});
    changes.push_back({"CLTKY_ILVL_12", [] { GameBase::CollectedTheKeyInThisLevel(12); }, 1});
    changes.push_back(
        {"UNLOCK_THIS_BUILD_LEVEL_0_1_2", [] { GameBase::SetUnlockThisBuildLevel(0, 1, 2); }, 1});
    changes.push_back({"GIFT_CODE_STATUS_HEIST", [] { GameBase::SetGiftCodeAsUsed("HEIST"); }, 1});

    // Each copy is taken before the next write and while the store is still open. Closing or a
    // later write could flush a pending value and so hide a late commit.
    int n = 0;
    for (const auto& c : changes) {
        c.write();
        const fs::path copy = root / std::to_string(n++);
        fs::create_directories(copy);
        // Only the main database file is copied. A value held in memory or in a side file would
        // read back as missing.
        fs::copy_file(root / "live" / "prefs.sqlite3", copy / "prefs.sqlite3");
    }
    Prefs::Close();
    // Counting starts again so that folder n is matched with change n. Later copies also contain
    // the earlier changes, but only the first copy after a write proves that it was prompt.
    n = 0;
    for (const auto& c : changes) {
        ASSERT_TRUE(Prefs::Open((root / std::to_string(n++)).string()));
        // -99 is stored by no change, so it can only mean that the key is absent from the copy.
        EXPECT_EQ(Prefs::GetInt(c.key, -99), c.stored) << c.key << " was not committed when set";
    }

    // The last copy is still open here and must be closed before its folder is deleted.
    Prefs::Close();
    fs::remove_all(root);
}

// Day entries are days of the month: the same number a month later still counts as today, and
// the stored default 0 never does.
TEST_F(GameBaseTest, DayEntriesCompareOnlyTheDayOfTheMonth) {
    eng::Clock::DateTime t;
    ASSERT_TRUE(eng::Clock::Parse("2027-01-31T23:59:00", t));
    eng::Clock::SetOverride(t);
    // The entry is still at its default 0, which cannot match because days of the month run from 1
    // to 31.
    EXPECT_NE(GameBase::DailyRewardLastDayClaim(), GameBase::TodayDayOfMonth());
    GameBase::SetDailyRewardLastDayClaim(GameBase::TodayDayOfMonth());
    EXPECT_EQ(GameBase::DailyRewardLastDayClaim(), 31);

    // 120 seconds after 23:59:00 is 00:01 on the next day, so the stored 31 is compared with 1.
    eng::Clock::Advance(120);  // past midnight: 1 February
    EXPECT_EQ(GameBase::TodayDayOfMonth(), 1);
    EXPECT_NE(GameBase::DailyRewardLastDayClaim(), GameBase::TodayDayOfMonth());

    ASSERT_TRUE(eng::Clock::Parse("2027-03-31T08:00:00", t));
    eng::Clock::SetOverride(t);
    // Two months after the claim, the stored 31 matches 31 March. The entry holds no month or year
    // that could tell the dates apart.
    EXPECT_EQ(GameBase::DailyRewardLastDayClaim(), GameBase::TodayDayOfMonth());
    // The fixture's reset does not touch the clock, so the fixed time is lifted here and later
    // tests see the real one.
    eng::Clock::ClearOverride();
}

// Setting the flag must leave the store empty, which means it is lost when the process ends.
TEST_F(GameBaseTest, TutorialCityFlagStaysInMemory) {
    EXPECT_FALSE(GameBase::IsTriggerTutorialCity);
    GameBase::IsTriggerTutorialCity = true;
    EXPECT_TRUE(Prefs::All().empty());
}

}  // namespace
