/*
 * Keeps the player's progress, settings and tuning numbers in the preference store, one key per
 * value, with no copy held in memory. Getters read through GetInt or GetBool and supply the
 * default for a key not saved yet; setters go through SetInt, which stores and flushes at once.
 * Values that exist per skin, level, building step or gift code get their key from a small
 * builder, and the reader and writer of such a value must use the same one. Setters store what
 * they are given without range checks, so limits are the caller's job.
 */
#include "core/GameBase.h"

#include "engine/platform/Clock.h"
#include "engine/prefs/Prefs.h"

namespace {

// Preference keys. They are the saved data's format: never rename one.
constexpr const char* kTotalCoins = "TTCS";
constexpr const char* kCurrentLevel = "CULEVL";
constexpr const char* kSelectingSkin = "CRRSKI";
constexpr const char* kSelectingCarSkin = "CURRENT_CAR_SKIN";
constexpr const char* kCollectedKey = "CLTKY";
constexpr const char* kShowKeyPanelOnInGame = "SHOW_KEY_PANEL_ON_INGAME";
constexpr const char* kFxSoundSetting = "STSFX";
constexpr const char* kBgSoundSetting = "STBF";
constexpr const char* kVibrationSetting = "SETTING_VIBRATION";
constexpr const char* kRatingGame = "RAG";
constexpr const char* kUsingSimpleTheme = "USING_SIMPLE_THEME";
constexpr const char* kUsingSimpleThemeType3 = "USING_SIMPLE_THEME_TYPE_3";
constexpr const char* kUsingOnlyAdmob = "OLADB";
constexpr const char* kFirstOpenCountLevelWinTurnOnAds = "FIRST_OPEN_COUNT_LEVEL_WIN_TURN_ON_ADS";
constexpr const char* kCountLevelWinShowAds = "COUNT_LEVEL_WIN_SHOW_ADS";
constexpr const char* kInterstitialTimeLevelCompleted = "INTERSTITIAL_TIME_LEVEL_COMPLETED";
constexpr const char* kMinLevelToCleanBody = "MIN_LEVEL_TO_CLEAN_BODY";
constexpr const char* kFirstOpenLevel1 = "FOPLO";
constexpr const char* kFirstOpenLevel5 = "FOPLF";
constexpr const char* kCurrentZoneIndex = "CURRENT_ZONE_INDEX";
constexpr const char* kCityFirstBuildNotByTut = "CITY_FIRST_BUILD_NOT_BY_TUT";
constexpr const char* kLastDayGetFreeSpin = "LAST_DAY_GET_FREE_SPIN";
constexpr const char* kGachaSpinFreeTime = "GPFT";
constexpr const char* kGachaSpinVideoTime = "GPVT";
constexpr const char* kDailyRewardCurrentClaimedDay = "DAILY_REWARD_CURRENT_CLAIMED_DAY";
// Saved data is matched by this string, not by the constant's name, so its spelling must stay as
// it is.
constexpr const char* kDailyRewardLastDayClaim = "DAILY_REWARD_LAST_DAY_CLAM";

// These are only the beginnings of keys; the builders below append an id, a level, a building step
// or a code.
constexpr const char* kOwnedSkinPrefix = "OWNED_SKIN";
constexpr const char* kOwnedCarSkinPrefix = "OWNED_CAR_SKIN";
// Begins like the kCollectedKey string, but the longer text keeps the per-level flags apart from
// the key counter.
constexpr const char* kLevelKeyPrefix = "CLTKY_ILVL";
constexpr const char* kBuildLevelPrefix = "UNLOCK_THIS_BUILD_LEVEL_";
constexpr const char* kGiftCodePrefix = "GIFT_CODE_STATUS_";

int GetInt(const std::string& key, int defaultValue) {
    return eng::Prefs::GetInt(key, defaultValue);
}
// Every change of progress is committed the moment it happens: a game killed right after Continue
// must not replay and repay the level it just won, and a bought outfit must not vanish. A flush
// with nothing pending (the value was already stored) costs nothing; one that cannot write keeps
// the change pending and the store retries it later without blocking the frame.
void SetInt(const std::string& key, int value) {
    // Each call is its own commit. A caller that changes two values, such as the coins and an
    // owned flag, makes two separate writes, and the game can be stopped between them.
    eng::Prefs::SetInt(key, value);
    eng::Prefs::Flush();
}

// A stored boolean is true only when it holds exactly 1; absent keys take the default.
bool GetBool(const std::string& key, bool defaultValue) {
    // The default passes through the same test as a stored value, so it becomes 1 or 0 first. A
    // stored 2 reads as false even where the default is true.
    return GetInt(key, defaultValue ? 1 : 0) == 1;
}
void SetBool(const std::string& key, bool value) {
    SetInt(key, value ? 1 : 0);
}

// Skin 3 gives OWNED_SKIN3, with no separator; the car builder below follows the same pattern with
// its own prefix, so equal ids do not clash.
std::string OwnedSkinKey(int id) {
    return kOwnedSkinPrefix + std::to_string(id);
}
std::string OwnedCarSkinKey(int id) {
    return kOwnedCarSkinPrefix + std::to_string(id);
}
std::string LevelKeyKey(int level) {
    // The prefix is made a std::string first because two C strings cannot be joined with +. Level
    // 7 gives CLTKY_ILVL_7.
    return std::string(kLevelKeyPrefix) + "_" + std::to_string(level);
}
std::string BuildLevelKey(int zone, int build, int level) {
    // The underscores keep the three numbers apart: zone 1, build 12, level 0 ends in 1_12_0,
    // while zone 11, build 2, level 0 ends in 11_2_0. Without them both would end in 1120.
    return kBuildLevelPrefix + std::to_string(zone) + "_" + std::to_string(build) + "_" +
           std::to_string(level);
}
std::string GiftCodeKey(const std::string& code) {
    return kGiftCodePrefix + code;
}

}  // namespace

int GameBase::TotalCoins() {
    return GetInt(kTotalCoins, 0);
}
// Replaces the whole balance instead of adding to it. To pay 50 coins on a balance of 120, the
// caller reads 120 and stores 170.
void GameBase::SetTotalCoins(int value) {
    SetInt(kTotalCoins, value);
}

// A player with nothing saved starts at level 1, not 0.
int GameBase::CurrentLevel() {
    return GetInt(kCurrentLevel, 1);
}
void GameBase::SetCurrentLevel(int value) {
    SetInt(kCurrentLevel, value);
}

// The default selection of 1 is not a record of ownership: IsThisSkinOwned(1) stays false until
// SetOwnedSkin(1, true) has been called. The same holds for the car skin below.
int GameBase::SelectingSkin() {
    return GetInt(kSelectingSkin, 1);
}
void GameBase::SetSelectingSkin(int value) {
    SetInt(kSelectingSkin, value);
}
int GameBase::SelectingCarSkin() {
    return GetInt(kSelectingCarSkin, 1);
}
void GameBase::SetSelectingCarSkin(int value) {
    SetInt(kSelectingCarSkin, value);
}

// A running count, stored apart from the per-level flags; changing one does not touch the other.
int GameBase::CollectedKey() {
    return GetInt(kCollectedKey, 0);
}
void GameBase::SetCollectedKey(int value) {
    SetInt(kCollectedKey, value);
}
bool GameBase::ShowKeyPanelOnInGame() {
    return GetBool(kShowKeyPanelOnInGame, false);
}
void GameBase::SetShowKeyPanelOnInGame(bool value) {
    SetBool(kShowKeyPanelOnInGame, value);
}

// Sound effects, background sound and vibration are on until the player's first change is saved.
bool GameBase::FxSoundSetting() {
    return GetBool(kFxSoundSetting, true);
}
void GameBase::SetFxSoundSetting(bool value) {
    SetBool(kFxSoundSetting, value);
}
bool GameBase::BgSoundSetting() {
    return GetBool(kBgSoundSetting, true);
}
void GameBase::SetBgSoundSetting(bool value) {
    SetBool(kBgSoundSetting, value);
}
bool GameBase::VibrationSetting() {
    return GetBool(kVibrationSetting, true);
}
void GameBase::SetVibrationSetting(bool value) {
    SetBool(kVibrationSetting, value);
}
bool GameBase::RatingGame() {
    return GetBool(kRatingGame, false);
}
void GameBase::SetRatingGame(bool value) {
    SetBool(kRatingGame, value);
}

// The two theme flags are independent: setting one does not clear the other, so both can read
// true.
bool GameBase::UsingSimpleTheme() {
    return GetBool(kUsingSimpleTheme, true);
}
void GameBase::SetUsingSimpleTheme(bool value) {
    SetBool(kUsingSimpleTheme, value);
}
bool GameBase::UsingSimpleThemeType3() {
    return GetBool(kUsingSimpleThemeType3, false);
}
void GameBase::SetUsingSimpleThemeType3(bool value) {
    SetBool(kUsingSimpleThemeType3, value);
}

bool GameBase::UsingOnlyAdmob() {
    return GetBool(kUsingOnlyAdmob, true);
}
void GameBase::SetUsingOnlyAdmob(bool value) {
    SetBool(kUsingOnlyAdmob, value);
}
// This and the next three numbers are tunable: the defaults 2, 2, 30 and 10 apply until a setter
// saves another value, which then also holds in later sessions.
int GameBase::FirstOpenCountLevelWinTurnOnAds() {
    return GetInt(kFirstOpenCountLevelWinTurnOnAds, 2);
}
void GameBase::SetFirstOpenCountLevelWinTurnOnAds(int value) {
    SetInt(kFirstOpenCountLevelWinTurnOnAds, value);
}
int GameBase::CountLevelWinShowAds() {
    return GetInt(kCountLevelWinShowAds, 2);
}
void GameBase::SetCountLevelWinShowAds(int value) {
    SetInt(kCountLevelWinShowAds, value);
}
int GameBase::InterstitialTimeLevelCompleted() {
    return GetInt(kInterstitialTimeLevelCompleted, 30);
}
void GameBase::SetInterstitialTimeLevelCompleted(int value) {
    SetInt(kInterstitialTimeLevelCompleted, value);
}
int GameBase::MinLevelToCleanBody() {
    return GetInt(kMinLevelToCleanBody, 10);
}
void GameBase::SetMinLevelToCleanBody(int value) {
    SetInt(kMinLevelToCleanBody, value);
}

// Both first-open flags start false and change only through their setters; reading one does not
// mark it.
bool GameBase::FirstOpenLevel1() {
    return GetBool(kFirstOpenLevel1, false);
}
void GameBase::SetFirstOpenLevel1(bool value) {
    SetBool(kFirstOpenLevel1, value);
}
bool GameBase::FirstOpenLevel5() {
    return GetBool(kFirstOpenLevel5, false);
}
void GameBase::SetFirstOpenLevel5(bool value) {
    SetBool(kFirstOpenLevel5, value);
}

int GameBase::CurrentZoneIndex() {
    return GetInt(kCurrentZoneIndex, 0);
}
void GameBase::SetCurrentZoneIndex(int value) {
    SetInt(kCurrentZoneIndex, value);
}
// Kept as an int with default 0, so a caller sees the raw number and not a yes or no.
int GameBase::CityFirstBuildNotByTut() {
    return GetInt(kCityFirstBuildNotByTut, 0);
}
void GameBase::SetCityFirstBuildNotByTut(int value) {
    SetInt(kCityFirstBuildNotByTut, value);
}

int GameBase::LastDayGetFreeSpin() {
    return GetInt(kLastDayGetFreeSpin, 0);
}
void GameBase::SetLastDayGetFreeSpin(int day) {
    SetInt(kLastDayGetFreeSpin, day);
}
// The free and video spin counts have separate keys and nothing here resets them when the day
// changes; the caller stores the new counts along with the day.
int GameBase::GachaSpinFreeTime() {
    return GetInt(kGachaSpinFreeTime, 0);
}
void GameBase::SetGachaSpinFreeTime(int value) {
    SetInt(kGachaSpinFreeTime, value);
}
int GameBase::GachaSpinVideoTime() {
    return GetInt(kGachaSpinVideoTime, 0);
}
void GameBase::SetGachaSpinVideoTime(int value) {
    SetInt(kGachaSpinVideoTime, value);
}

int GameBase::DailyRewardCurrentClaimedDayIndex() {
    // Minus one means nothing has been claimed yet, because index 0 is already the first step of
    // the track. Adding one to it gives step 0.
    return GetInt(kDailyRewardCurrentClaimedDay, -1);
}
void GameBase::SetDailyRewardCurrentClaimedDayIndex(int value) {
    SetInt(kDailyRewardCurrentClaimedDay, value);
}
int GameBase::DailyRewardLastDayClaim() {
    return GetInt(kDailyRewardLastDayClaim, 0);
}
void GameBase::SetDailyRewardLastDayClaim(int day) {
    SetInt(kDailyRewardLastDayClaim, day);
}

// Returns the raw stored number; IsThisSkinOwned turns it into a yes or no by accepting only 1.
int GameBase::GetOwnedSkin(int skinIndex) {
    return GetInt(OwnedSkinKey(skinIndex), 0);
}
// Passing false stores 0, so ownership can be taken back as well as granted.
void GameBase::SetOwnedSkin(int skinIndex, bool isOwned) {
    SetBool(OwnedSkinKey(skinIndex), isOwned);
}
bool GameBase::IsThisSkinOwned(int skinId) {
    return GetOwnedSkin(skinId) == 1;
}
int GameBase::GetOwnedCarSkin(int skinIndex) {
    return GetInt(OwnedCarSkinKey(skinIndex), 0);
}
void GameBase::SetOwnedCarSkin(int skinIndex, bool isOwned) {
    SetBool(OwnedCarSkinKey(skinIndex), isOwned);
}
bool GameBase::IsThisCarSkinOwned(int skinId) {
    return GetOwnedCarSkin(skinId) == 1;
}

bool GameBase::IsTheKeyCollectedInThisLevel(int levelIndex) {
    return GetInt(LevelKeyKey(levelIndex), 0) == 1;
}
// Marks the level only. The total in CollectedKey is not raised here, so the caller has to do that
// too. Repeating the call for a level changes nothing.
void GameBase::CollectedTheKeyInThisLevel(int levelIndex) {
    SetInt(LevelKeyKey(levelIndex), 1);
}

// Records just this one step: unlocking level 2 does not unlock 0 or 1, and no function here locks
// a step again.
void GameBase::SetUnlockThisBuildLevel(int zoneIndex, int buildIndex, int level) {
    SetInt(BuildLevelKey(zoneIndex, buildIndex, level), 1);
}
bool GameBase::IsThisBuildLevelUnlocked(int zoneIndex, int buildIndex, int level) {
    return GetInt(BuildLevelKey(zoneIndex, buildIndex, level), 0) == 1;
}

// The code goes into the key exactly as given, without trimming or changing case, so the caller
// must pass the same form here and to IsGiftCodeUsed.
void GameBase::SetGiftCodeAsUsed(const std::string& code) {
    SetInt(GiftCodeKey(code), 1);
}
bool GameBase::IsGiftCodeUsed(const std::string& code) {
    return GetInt(GiftCodeKey(code), 0) == 1;
}

// Gives only the day number, without month or year, so 5 March and 5 April both return 5.
int GameBase::TodayDayOfMonth() {
    return eng::Clock::Now().day;
}
