#!/usr/bin/env bash
# Takes the README's screenshots headless into docs/screenshots/ (run after ./tools/build.sh).
#   tools/screenshots.sh [path/to/pinheist]
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${1:-build/pinheist}
OUT=docs/screenshots
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"

shoot() {  # NAME SCRIPT: plays SCRIPT on a fresh store
  rm -rf "$TMP/data"
  printf '%b' "$2" > "$TMP/script.txt"
  "$BIN" --headless --data "$TMP/data" --script "$TMP/script.txt" > /dev/null 2> "$TMP/log.txt" ||
    { cat "$TMP/log.txt"; exit 1; }
  echo "$OUT/$1.png"
}

shoot home "pref TTCS 1250\nwait 3.5\nscreenshot $OUT/home.png\n"
shoot settings "pref TTCS 1250\nwait 3.5\nclick Canvas/PopupHome/BtnSetting\nwait 0.5\nscreenshot $OUT/settings.png\n"
shoot hud "pref CULEVL 12\npref TTCS 1250\nwait 3.5\nclick Canvas/PopupHome/BtnPlay\nwait 1\nscreenshot $OUT/hud.png\n"
shoot level-classic "pref CULEVL 9\npref USING_SIMPLE_THEME 0\nwait 3.5\nclick Canvas/PopupHome/BtnPlay\nwait 1\nscreenshot $OUT/level-classic.png\n"
shoot level-op3 "pref CULEVL 24\npref USING_SIMPLE_THEME_TYPE_3 1\nwait 3.5\nclick Canvas/PopupHome/BtnPlay\nwait 1\nscreenshot $OUT/level-op3.png\n"
shoot level-town "pref CULEVL 27\nwait 3.5\nclick Canvas/PopupHome/BtnPlay\nwait 1\nscreenshot $OUT/level-town.png\n"
shoot level-pull "pref CULEVL 12\nwait 3.5\nclick Canvas/PopupHome/BtnPlay\nwait 2\ntap-object \"Pin (2)\"\nframes 4\nscreenshot $OUT/level-pull.png\n"
shoot level-celebration "wait 3.5\nclick Canvas/PopupHome/BtnPlay\nwait 1.8\ntap-object \"Pin (1)\"\nwait 5.4\nscreenshot $OUT/level-celebration.png\n"
shoot win "wait 3.5\nclick Canvas/PopupHome/BtnPlay\nwait 1.8\ntap-object \"Pin (1)\"\nwait 9\nscreenshot $OUT/win.png\n"
shoot lose "wait 3.5\nclick Canvas/PopupHome/BtnPlay\nwait 14\nscreenshot $OUT/lose.png\n"
shoot ad "wait 3.5\nclick Canvas/PopupHome/BtnPlay\nwait 14\nclick Canvas/PopupEndGameLOSE/Panel/BtnVideo\nwait 2\nscreenshot $OUT/ad.png\n"
shoot spin "wait 3.5\nclick Canvas/PopupHome/BtnLuckySpin\nwait 0.5\nscreenshot $OUT/spin.png\n"
shoot spin-turning "wait 3.5\nclick Canvas/PopupHome/BtnLuckySpin\nwait 0.5\nclick Canvas/PopupLuckySpin/Panel/BtnSpinFree\nwait 1.8\nscreenshot $OUT/spin-turning.png\n"
shoot spin-claim "wait 3.5\nclick Canvas/PopupHome/BtnLuckySpin\nwait 0.5\nclick Canvas/PopupLuckySpin/Panel/BtnSpinFree\nwait 9.5\nscreenshot $OUT/spin-claim.png\n"
shoot daily "date 2026-03-05T10:00:00\nwait 3.5\nclick Canvas/PopupHome/BtnDailyReward\nwait 0.6\nscreenshot $OUT/daily.png\n"
shoot daily-claimed "date 2026-03-05T10:00:00\npref DAILY_REWARD_CURRENT_CLAIMED_DAY 2\npref DAILY_REWARD_LAST_DAY_CLAM 4\npref TTCS 650\nwait 3.5\nclick Canvas/PopupHome/BtnDailyReward\nwait 0.6\nclick Canvas/PopupDailyReward/Panel/BtnClaim\nwait 1.5\nscreenshot $OUT/daily-claimed.png\n"
shoot chest "pref CLTKY 3\nwait 3.5\nclick Canvas/PopupHome/BtnPlay\nwait 1.5\ntap-object \"Pin (1)\"\nwait 9.5\nscreenshot $OUT/chest.png\n"
shoot chest-opened "pref CLTKY 3\nwait 3.5\nclick Canvas/PopupHome/BtnPlay\nwait 1.5\ntap-object \"Pin (1)\"\nwait 9.5\ntap-object \"Chest (1)\"\nwait 0.3\ntap-object \"Chest (5)\"\nwait 0.3\ntap-object \"Chest (9)\"\nwait 0.3\nclick Canvas/PopupChestRoom/Panel/BelowPanel/BtnGetKeyAd\nwait 1\nad watch\nwait 0.4\ntap-object \"Chest (3)\"\nwait 0.3\ntap-object \"Chest (7)\"\nwait 0.3\ntap-object \"Chest (2)\"\nwait 0.3\nclick Canvas/PopupChestRoom/Panel/BelowPanel/BtnGetKeyAd\nwait 1\nad watch\nwait 0.4\ntap-object \"Chest (4)\"\nwait 0.3\ntap-object \"Chest (6)\"\nwait 0.3\ntap-object \"Chest (8)\"\nwait 1.2\nscreenshot $OUT/chest-opened.png\n"
shoot shop-outfits "pref TTCS 1250\npref CRRSKI 2\npref OWNED_SKIN2 1\nwait 3.5\nclick Canvas/PopupHome/BtnSkinShop\nwait 0.8\nscreenshot $OUT/shop-outfits.png\n"
shoot shop-cars "pref TTCS 1250\nwait 3.5\nclick Canvas/PopupHome/BtnSkinShop\nwait 0.5\nclick Canvas/PopupSkinShop/BtnTabCar\nclick Canvas/PopupSkinShop/Grid/TabCar/Pages/Page1/Car5\nwait 0.8\nscreenshot $OUT/shop-cars.png\n"
shoot shop-turn "pref TTCS 1250\nwait 3.5\nclick Canvas/PopupHome/BtnSkinShop\nwait 0.5\nclick Canvas/PopupSkinShop/Grid/TabClother/Pages/Page1/Outfit5\nwait 0.8\ndown 300 800\nwait 0.3\nscreenshot $OUT/shop-turn.png\n"
shoot giftcode "pref TTCS 1250\nwait 3.5\nclick Canvas/PopupHome/BtnGiftCode\nwait 0.6\nscreenshot $OUT/giftcode.png\n"
shoot giftcode-gift "pref TTCS 1250\nwait 3.5\nclick Canvas/PopupHome/BtnGiftCode\nwait 0.5\ntype Canvas/PopupGiftCode/BasePanel/InputField goldenmask\nclick Canvas/PopupGiftCode/BasePanel/BtnClaim\nwait 0.6\nscreenshot $OUT/giftcode-gift.png\n"
shoot freeskin "pref CULEVL 6\npref FIRST_OPEN_COUNT_LEVEL_WIN_TURN_ON_ADS 1000\nwait 3.5\nclick Canvas/PopupHome/BtnPlay\nwait 1\nclick Canvas/PopupInGame/BtnEndGame\nwait 2.5\nclick Canvas/PopupEndGameWIN/Panel/BtnContinue\nwait 1\nscreenshot $OUT/freeskin.png\n"
shoot cashshop "pref TTCS 1250\nwait 3.5\nclick Canvas/PopupHome/BtnCashShop\nwait 1\nscreenshot $OUT/cashshop.png\n"
shoot rate "pref TTCS 1250\nwait 3.5\nclick Canvas/PopupHome/BtnRate\nwait 0.6\nscreenshot $OUT/rate.png\n"
shoot facebook "pref TTCS 1250\nwait 3.5\nclick Canvas/PopupHome/BtnFacebook\nwait 0.6\nscreenshot $OUT/facebook.png\n"
shoot_debug() {  # NAME SCRIPT: as shoot, in debug mode (the developers' screen)
  rm -rf "$TMP/data"
  printf '%b' "$2" > "$TMP/script.txt"
  "$BIN" --headless --debug --data "$TMP/data" --script "$TMP/script.txt" > /dev/null 2> "$TMP/log.txt" ||
    { cat "$TMP/log.txt"; exit 1; }
  echo "$OUT/$1.png"
}
shoot_debug debug "pref TTCS 1250\nwait 3.5\nclick Canvas/PopupHome/BtnDebug\nwait 0.3\ntype Canvas/PopupDebug/Body/MoneyIpf 5000\ntype Canvas/PopupDebug/Body/LevelIpf 24\ntap-object Canvas/PopupDebug/Body/ToggleNewTheme\nscreenshot $OUT/debug.png\n"
shoot city-zone0 "pref CULEVL 30\npref TTCS 2500\npref CURRENT_ZONE_INDEX 0\nwait 3.5\nclick Canvas/PopupHome/BtnCity\nwait 1.5\nscreenshot $OUT/city-zone0.png\n"
shoot city-zone0-built "pref CULEVL 30\npref TTCS 2500\npref CURRENT_ZONE_INDEX 0\npref UNLOCK_THIS_BUILD_LEVEL_0_0_0 1\npref UNLOCK_THIS_BUILD_LEVEL_0_0_1 1\npref UNLOCK_THIS_BUILD_LEVEL_0_0_2 1\npref UNLOCK_THIS_BUILD_LEVEL_0_0_3 1\npref UNLOCK_THIS_BUILD_LEVEL_0_1_0 1\npref UNLOCK_THIS_BUILD_LEVEL_0_1_1 1\npref UNLOCK_THIS_BUILD_LEVEL_0_1_2 1\npref UNLOCK_THIS_BUILD_LEVEL_0_1_3 1\npref UNLOCK_THIS_BUILD_LEVEL_0_2_0 1\npref UNLOCK_THIS_BUILD_LEVEL_0_2_1 1\npref UNLOCK_THIS_BUILD_LEVEL_0_2_2 1\npref UNLOCK_THIS_BUILD_LEVEL_0_2_3 1\npref UNLOCK_THIS_BUILD_LEVEL_0_3_0 1\npref UNLOCK_THIS_BUILD_LEVEL_0_3_1 1\npref UNLOCK_THIS_BUILD_LEVEL_0_3_2 1\npref UNLOCK_THIS_BUILD_LEVEL_0_3_3 1\npref UNLOCK_THIS_BUILD_LEVEL_0_4_0 1\npref UNLOCK_THIS_BUILD_LEVEL_0_4_1 1\npref UNLOCK_THIS_BUILD_LEVEL_0_4_2 1\npref UNLOCK_THIS_BUILD_LEVEL_0_4_3 1\nwait 3.5\nclick Canvas/PopupHome/BtnCity\nwait 1\nclick Canvas/MainUI/Strip/Content/BtnBuilding2\nwait 1\nscreenshot $OUT/city-zone0-built.png\n"
shoot city-zone1 "pref CULEVL 30\npref TTCS 2500\npref CURRENT_ZONE_INDEX 1\nwait 3.5\nclick Canvas/PopupHome/BtnCity\nwait 1.5\nscreenshot $OUT/city-zone1.png\n"
shoot city-zone1-built "pref CULEVL 30\npref TTCS 2500\npref CURRENT_ZONE_INDEX 1\npref UNLOCK_THIS_BUILD_LEVEL_1_0_0 1\npref UNLOCK_THIS_BUILD_LEVEL_1_0_1 1\npref UNLOCK_THIS_BUILD_LEVEL_1_0_2 1\npref UNLOCK_THIS_BUILD_LEVEL_1_0_3 1\npref UNLOCK_THIS_BUILD_LEVEL_1_1_0 1\npref UNLOCK_THIS_BUILD_LEVEL_1_1_1 1\npref UNLOCK_THIS_BUILD_LEVEL_1_1_2 1\npref UNLOCK_THIS_BUILD_LEVEL_1_1_3 1\npref UNLOCK_THIS_BUILD_LEVEL_1_2_0 1\npref UNLOCK_THIS_BUILD_LEVEL_1_2_1 1\npref UNLOCK_THIS_BUILD_LEVEL_1_2_2 1\npref UNLOCK_THIS_BUILD_LEVEL_1_2_3 1\npref UNLOCK_THIS_BUILD_LEVEL_1_3_0 1\npref UNLOCK_THIS_BUILD_LEVEL_1_3_1 1\npref UNLOCK_THIS_BUILD_LEVEL_1_3_2 1\npref UNLOCK_THIS_BUILD_LEVEL_1_3_3 1\npref UNLOCK_THIS_BUILD_LEVEL_1_4_0 1\npref UNLOCK_THIS_BUILD_LEVEL_1_4_1 1\npref UNLOCK_THIS_BUILD_LEVEL_1_4_2 1\npref UNLOCK_THIS_BUILD_LEVEL_1_4_3 1\nwait 3.5\nclick Canvas/PopupHome/BtnCity\nwait 1\nclick Canvas/MainUI/Strip/Content/BtnBuilding2\nwait 1\nscreenshot $OUT/city-zone1-built.png\n"
shoot city-zone2 "pref CULEVL 30\npref TTCS 2500\npref CURRENT_ZONE_INDEX 2\nwait 3.5\nclick Canvas/PopupHome/BtnCity\nwait 1.5\nscreenshot $OUT/city-zone2.png\n"
shoot city-zone2-built "pref CULEVL 30\npref TTCS 2500\npref CURRENT_ZONE_INDEX 2\npref UNLOCK_THIS_BUILD_LEVEL_2_0_0 1\npref UNLOCK_THIS_BUILD_LEVEL_2_0_1 1\npref UNLOCK_THIS_BUILD_LEVEL_2_0_2 1\npref UNLOCK_THIS_BUILD_LEVEL_2_0_3 1\npref UNLOCK_THIS_BUILD_LEVEL_2_1_0 1\npref UNLOCK_THIS_BUILD_LEVEL_2_1_1 1\npref UNLOCK_THIS_BUILD_LEVEL_2_1_2 1\npref UNLOCK_THIS_BUILD_LEVEL_2_1_3 1\npref UNLOCK_THIS_BUILD_LEVEL_2_2_0 1\npref UNLOCK_THIS_BUILD_LEVEL_2_2_1 1\npref UNLOCK_THIS_BUILD_LEVEL_2_2_2 1\npref UNLOCK_THIS_BUILD_LEVEL_2_2_3 1\npref UNLOCK_THIS_BUILD_LEVEL_2_3_0 1\npref UNLOCK_THIS_BUILD_LEVEL_2_3_1 1\npref UNLOCK_THIS_BUILD_LEVEL_2_3_2 1\npref UNLOCK_THIS_BUILD_LEVEL_2_3_3 1\npref UNLOCK_THIS_BUILD_LEVEL_2_4_0 1\npref UNLOCK_THIS_BUILD_LEVEL_2_4_1 1\npref UNLOCK_THIS_BUILD_LEVEL_2_4_2 1\npref UNLOCK_THIS_BUILD_LEVEL_2_4_3 1\nwait 3.5\nclick Canvas/PopupHome/BtnCity\nwait 1\nclick Canvas/MainUI/Strip/Content/BtnBuilding2\nwait 1\nscreenshot $OUT/city-zone2-built.png\n"
shoot city-build "pref CULEVL 30\npref TTCS 2500\npref UNLOCK_THIS_BUILD_LEVEL_0_1_0 1\npref UNLOCK_THIS_BUILD_LEVEL_0_1_1 1\nwait 3.5\nclick Canvas/PopupHome/BtnCity\nwait 1\nclick Canvas/MainUI/Strip/Content/BtnBuilding1\nwait 0.5\nclick Canvas/MainUI/BtnBuild\nwait 0.6\nscreenshot $OUT/city-build.png\n"
shoot city-tutorial "pref CULEVL 4\nwait 3.5\nclick Canvas/PopupHome/BtnPlay\nwait 1.5\nclick Canvas/PopupInGame/BtnEndGame\nwait 3\nclick Canvas/PopupEndGameWIN/Panel/BtnCity\nwait 1.2\nscreenshot $OUT/city-tutorial.png\n"
