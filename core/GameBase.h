// The player's progress and settings. Every property reads or writes one entry of the preference
// store at the moment it is used: there is no cache and no save file of our own. Booleans are
// stored as 1 / 0 and read as true only for exactly 1; reading an absent key returns the default
// and does not create the key. Day entries hold the local day of the month (1..31) and are only
// compared for equality with today's. Every setter commits its change to the file at once.
//
// This is the only game code that talks to eng::Prefs.
#pragma once

#include <string>

class GameBase {
public:
    GameBase() = delete;

    // Not stored: set by the end-game city button, read and cleared by the city screen.
    static inline bool IsTriggerTutorialCity = false;

    // Coin balance.
    static int TotalCoins();
    static void SetTotalCoins(int value);

    // Number (1-based) of the level to play next.
    static int CurrentLevel();
    static void SetCurrentLevel(int value);

    // Ids (1-based) of the worn outfit and the car skin in use.
    static int SelectingSkin();
    static void SetSelectingSkin(int value);
    static int SelectingCarSkin();
    static void SetSelectingCarSkin(int value);

    // Keys held toward the chest room, and whether the HUD shows the key panel.
    static int CollectedKey();
    static void SetCollectedKey(int value);
    static bool ShowKeyPanelOnInGame();
    static void SetShowKeyPanelOnInGame(bool value);

    // Settings.
    static bool FxSoundSetting();
    static void SetFxSoundSetting(bool value);
    static bool BgSoundSetting();
    static void SetBgSoundSetting(bool value);
    static bool VibrationSetting();
    static void SetVibrationSetting(bool value);
    static bool RatingGame();
    static void SetRatingGame(bool value);

    // Level art set flags (set 3 takes precedence over set 2).
    static bool UsingSimpleTheme();
    static void SetUsingSimpleTheme(bool value);
    static bool UsingSimpleThemeType3();
    static void SetUsingSimpleThemeType3(bool value);

    // Values received from remote configuration.
    static bool UsingOnlyAdmob();
    static void SetUsingOnlyAdmob(bool value);
    static int FirstOpenCountLevelWinTurnOnAds();
    static void SetFirstOpenCountLevelWinTurnOnAds(int value);
    static int CountLevelWinShowAds();
    static void SetCountLevelWinShowAds(int value);
    static int InterstitialTimeLevelCompleted();
    static void SetInterstitialTimeLevelCompleted(int value);
    static int MinLevelToCleanBody();
    static void SetMinLevelToCleanBody(int value);

    // One-time funnel events already sent.
    static bool FirstOpenLevel1();
    static void SetFirstOpenLevel1(bool value);
    static bool FirstOpenLevel5();
    static void SetFirstOpenLevel5(bool value);

    // City progress. CityFirstBuildNotByTut is kept as an integer (1 once set).
    static int CurrentZoneIndex();
    static void SetCurrentZoneIndex(int value);
    static int CityFirstBuildNotByTut();
    static void SetCityFirstBuildNotByTut(int value);

    // Lucky spin: day of the last refill and the spins left for that day.
    static int LastDayGetFreeSpin();
    static void SetLastDayGetFreeSpin(int day);
    static int GachaSpinFreeTime();
    static void SetGachaSpinFreeTime(int value);
    static int GachaSpinVideoTime();
    static void SetGachaSpinVideoTime(int value);

    // Daily reward track: index of the last claimed step (-1 for none) and day of that claim.
    static int DailyRewardCurrentClaimedDayIndex();
    static void SetDailyRewardCurrentClaimedDayIndex(int value);
    static int DailyRewardLastDayClaim();
    static void SetDailyRewardLastDayClaim(int day);

    // Owned outfits and car skins, by 1-based id.
    static int GetOwnedSkin(int skinIndex);
    static void SetOwnedSkin(int skinIndex, bool isOwned);
    static bool IsThisSkinOwned(int skinId);
    static int GetOwnedCarSkin(int skinIndex);
    static void SetOwnedCarSkin(int skinIndex, bool isOwned);
    static bool IsThisCarSkinOwned(int skinId);

    // The key placed in a level number, once taken, stays taken.
    static bool IsTheKeyCollectedInThisLevel(int levelIndex);
    static void CollectedTheKeyInThisLevel(int levelIndex);

    // Bought upgrade steps of city buildings (zone, building and step are 0-based).
    static void SetUnlockThisBuildLevel(int zoneIndex, int buildIndex, int level);
    static bool IsThisBuildLevelUnlocked(int zoneIndex, int buildIndex, int level);

    // Redeemed gift codes, keyed by the code text exactly as given.
    static void SetGiftCodeAsUsed(const std::string& code);
    static bool IsGiftCodeUsed(const std::string& code);

    // Today's local day of the month (1..31), the value day entries are written with.
    static int TodayDayOfMonth();
};
